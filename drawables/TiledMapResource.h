#pragma once
#include "core/Name.h"
#include "resources/Resource.h"

#include <cstdint>
#include <string>
#include <vector>

// One cell of a tiled map (4 bytes on file).
struct MapBlock
{
    static constexpr uint8_t Empty = 255;
    static constexpr uint8_t FlagSelected = 0x02;
    static constexpr uint8_t FlagNoPhysics = 0x04;

    uint8_t m_TileSet = Empty; // index into the map's textures; any value with the top bit set is empty
    uint8_t m_Column = 0;      // the tile's cell in the tile set
    uint8_t m_Row = 0;
    uint8_t m_Flags = 0;

    bool IsEmpty() const { return (m_TileSet & 0x80) != 0; }
};
static_assert(sizeof(MapBlock) == 4);

// A grid of tiles (".gmap", binary): Width x Height blocks, row-major with row 0 first, each naming a
// tile of one of the map's tile-set textures (only the first is drawn). Reading checks every count
// against the bytes that are left and the size limits (MaxSide), so a damaged file is refused with a
// log line instead of being read past its end. Edits mark the world as modified. Main thread only.
class CTiledMapResource : public CResource
{
    VESK_DECLARE_CLASS(CTiledMapResource, CResource)
public:
    // Cells per side at most: 1,024 x 1,024 blocks are 4 MB.
    static constexpr uint16_t MaxSide = 1024;

    void InitClass(CPropertyBuilder& builder);

    bool OnSerialize(IFile& file) override;
    // "Width" or "Height": the blocks are laid out again, each kept at its (x, y) where it still fits.
    void OnPropertyPostChange(IProperty* property) override;

    // The index of the tile set in "Textures", appended when missing (255 when there is no room).
    unsigned char GetTexIndex(const CName& texture);
    // Out-of-range cells are ignored.
    void AddBlock(unsigned x, unsigned y, const CName& texture, char column, char row, unsigned char flags);
    void SetBlock(unsigned x, unsigned y, const MapBlock& block);
    // mode 0 clears, 1 sets, 2 toggles the selected flag.
    void SelectBlock(unsigned x, unsigned y, int mode);
    // Null outside the map.
    const MapBlock* GetBlock(unsigned x, unsigned y) const;
    // Width x Height empty blocks (the sizes clamped to 1..MaxSide).
    void Reset();
    const std::vector<MapBlock>& GetBlocks() const { return m_Blocks; }
    void OnRelease() override;

    // The maps edited since they were last saved, each once (the editor's save writes them).
    static const std::vector<CTiledMapResource*>& GetModifiedMaps() { return s_ModifiedMaps; }
    // Saves every modified map to its path and empties the list; the number saved (failures are logged
    // and stay on the list).
    static unsigned SaveModifiedMaps();

    // --- Reflected ---
    std::vector<std::string> m_Textures;
    uint16_t m_Width = 30;
    uint16_t m_Height = 20;

private:
    bool Read(IFile& file);
    void Write(IFile& file);
    void Relayout(unsigned oldWidth, unsigned oldHeight);
    void MarkChanged();

    std::vector<MapBlock> m_Blocks;
    uint16_t m_LaidWidth = 0; // the layout m_Blocks is in
    uint16_t m_LaidHeight = 0;

    static std::vector<CTiledMapResource*> s_ModifiedMaps;
};
