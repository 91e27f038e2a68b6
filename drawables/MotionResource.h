#pragma once
#include "resources/Resource.h"

#include <cstdint>
#include <string>
#include <vector>

// A pre-baked cut-out animation (".mspr"): per frame a run of textured triangle pieces, all from one
// atlas texture, with packed 16-bit vertices the renderer draws directly. Read and written in the
// binary form (versions 1 to 3; always written as 3). Reading checks every count, offset and piece
// range against the data, so a damaged file is refused instead of being read past its end.
//
//   auto* motion = GResourceManager->GetResource<CMotionResource>("$data/definitions/bird.mspr");
class CMotionResource : public CResource
{
    VESK_DECLARE_CLASS(CMotionResource, CResource)
public:
    // One triangle piece (12 bytes on file).
    struct SPiece
    {
        uint8_t m_Kind = 0;        // 0 and 3: vertices without colours; 2 solid colour; 3 and 4 additive
        uint32_t m_Offset = 0;     // of its vertices in the vertex data
        uint16_t m_IndexCount = 0; // 3 per triangle, drawn with the shared quad index list
    };
    struct SAnimation
    {
        std::string m_Name;
        // Low 16 bits: first piece; high 16 bits: number of pieces.
        std::vector<uint32_t> m_Frames;
    };

    static constexpr unsigned short CurrentVersion = 3;

    bool OnSerialize(IFile& file) override;
    void OnRelease() override;
    bool HasAnimation(const std::string& name) const;
    // Null when absent (the first of that name otherwise).
    const SAnimation* FindAnimation(const std::string& name) const;
    // Bytes per vertex of a piece kind: format 8 (with colour) or format 5.
    static unsigned VertexStride(uint8_t kind);
    static int VertexFormat(uint8_t kind);

    std::string m_TextureName;
    float m_Width = 0.0f;
    float m_Height = 0.0f;
    uint8_t m_Fps = 0;
    uint16_t m_Divisor = 30;
    float m_WorldScale = 1.0f;
    std::vector<uint8_t> m_VertexData; // the allocator's 16-byte alignment is enough for the driver
    std::vector<SPiece> m_Pieces;
    std::vector<SAnimation> m_Animations;

private:
    bool Read(IFile& file);
    void Write(IFile& file);
    bool Fail(const char* reason);
    void Clear();
};
