#pragma once
#include "resources/Resource.h"

class Image;

// A picture for the graphics driver: its own "textures/<name>.png" (or the cooked image in the texture
// pack), or a rectangle of an atlas texture listed in the atlas table. Requested through the resource
// manager by texture name; a name ending in ":grayscale" loads a gray copy of the same file.
//
// The driver upload goes through TextureDevice() (resources/TextureDevice.h). Without a device the
// texture keeps its pixels (GetImage) and has no handle. Main thread only.
class CTexture : public CResource
{
    VESK_DECLARE_CLASS(CTexture, CResource)
public:
    // The texture's load flags (CResource::GetLoadFlags).
    enum ETextureLoadFlags : unsigned
    {
        TLF_MipMaps = 0x20,
        TLF_OwnUVs = 0x80,          // set by PrepareUVs: the picture covers part of the texture
        TLF_Constructed = 0x200,
        TLF_Grayscale = 0x2000,
        TLF_BorrowedHandle = 0x4000, // the handle belongs to an atlas texture
        TLF_Clamp = 0x8000,          // clamp to edge instead of repeat
        TLF_Rotated = 0x20000,       // a rotated atlas entry
    };

    CTexture();
    ~CTexture() override;

    bool Load() override;
    // Converts to gray when asked, hands the image to the device and drops it.
    void InitializeData() override;
    // Frees the pending image and the coordinates, and the driver texture unless it is borrowed.
    void OnRelease() override;

    // Corners of the visible rectangle at (x, y) of the texture, unless the picture fills the texture.
    void PrepareUVs(int x, int y, bool rotated);
    // Forwards to the device, and keeps the clamp flag for a later upload. An atlas entry stays clamped
    // (with a log line): it cannot repeat without showing its neighbours.
    void SetClamping(bool clampS, bool clampT);

    unsigned GetWidth() const { return m_Width; }
    unsigned GetHeight() const { return m_Height; }
    unsigned GetOriginalWidth() const { return m_OriginalWidth; }
    unsigned GetOriginalHeight() const { return m_OriginalHeight; }
    unsigned GetTextureWidth() const { return m_TextureWidth; }
    unsigned GetTextureHeight() const { return m_TextureHeight; }
    int GetOffsetX() const { return m_OffsetX; }
    int GetOffsetY() const { return m_OffsetY; }
    unsigned GetHandle() const { return m_Handle; }
    unsigned GetFormat() const { return m_Format; }
    // Eight floats, (u, v) of four corners; null when the picture fills the texture.
    const float* GetUVs() const { return m_UVs; }
    // The image waiting for upload (kept while no device is installed).
    Image* GetImage() const { return m_Image; }
    const std::string& GetTextureName() const { return m_TextureName; }
    bool HasLoadFlag(unsigned flag) const { return (m_LoadFlags & flag) != 0; }

    // For the driver and for textures it makes itself (render targets, screen copies).
    void SetHandle(unsigned handle) { m_Handle = handle; }
    void SetFormat(unsigned format) { m_Format = format; }
    void SetSize(unsigned width, unsigned height);
    void SetTextureSize(unsigned width, unsigned height);

private:
    bool LoadFromAtlas(const std::string& name);
    bool LoadFromFile();
    void ReleaseImage();

    unsigned short m_Width = 100;
    unsigned short m_Height = 100;
    unsigned short m_OriginalWidth = 0;
    unsigned short m_OriginalHeight = 0;
    unsigned short m_TextureWidth = 100;
    unsigned short m_TextureHeight = 100;
    short m_OffsetX = 0;
    short m_OffsetY = 0;
    unsigned m_Handle = 0;
    float* m_UVs = nullptr;
    Image* m_Image = nullptr;
    std::string m_TextureName;
    unsigned m_Format = 2;
    std::string m_AtlasKey; // the atlas texture this one borrows from (and holds a reference on)
    bool m_ToldNoRepeat = false;
};
