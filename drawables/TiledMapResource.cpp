/*
 * Holds a map's cells as a flat row-major vector of 4-byte blocks, kept in step with the reflected
 * Width and Height. OnSerialize writes through Write or reads through Read; Read checks every
 * count against the bytes left, and on any failure OnSerialize resets the map to an empty 30 x 20
 * grid. Edits pass GetBlock's range check and then MarkChanged, which flags the world and lists
 * the map once on a static list that SaveModifiedMaps drains and OnRelease cleans. m_LaidWidth and
 * m_LaidHeight record the layout m_Blocks is really in, so Relayout can move blocks after Width or
 * Height changed.
 */
#include "drawables/TiledMapResource.h"

#include "core/Check.h"
#include "files/File.h"
#include "reflection/Property.h"
#include "reflection/PropertyBuilder.h"
#include "scene/World.h"

#include <algorithm>
#include <cstring>

VESK_IMPLEMENT_CLASS(CTiledMapResource, 0)

std::vector<CTiledMapResource*> CTiledMapResource::s_ModifiedMaps;

namespace
{
// Clamping the offset to the size makes an offset past the end give 0 instead of wrapping to a
// huge unsigned value.
unsigned Remaining(IFile& file) { return file.GetSize() - std::min(file.GetOffset(), file.GetSize()); }

template <class T>
bool ReadValue(IFile& file, T& value)
{
    return file.Serialize(&value, sizeof(T)) == sizeof(T);
}

bool ReadString(IFile& file, std::string& text)
{
    uint16_t length = 0;
    // The length is checked against the bytes left before the resize, so a damaged length cannot
    // make the string larger than the file could fill.
    if (!ReadValue(file, length) || length > Remaining(file))
        return false;
    text.resize(length);
    // A zero length succeeds without calling Serialize at all.
    return length == 0 || file.Serialize(text.data(), length) == length;
}
} // namespace

void CTiledMapResource::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Textures, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Width, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Height, IProperty::PF_Editable);
}

void CTiledMapResource::MarkChanged()
{
    if (GWorld)
        GWorld->SetModified(true);
    // The linear search keeps each map on the list once, however many edits it gets.
    if (std::find(s_ModifiedMaps.begin(), s_ModifiedMaps.end(), this) == s_ModifiedMaps.end())
        s_ModifiedMaps.push_back(this);
}

void CTiledMapResource::OnRelease()
{
    // A released map leaves the list, so SaveModifiedMaps never calls Save on it.
    s_ModifiedMaps.erase(std::remove(s_ModifiedMaps.begin(), s_ModifiedMaps.end(), this), s_ModifiedMaps.end());
    CResource::OnRelease();
}

unsigned CTiledMapResource::SaveModifiedMaps()
{
    unsigned saved = 0;
    std::vector<CTiledMapResource*> failed;
    for (CTiledMapResource* map : s_ModifiedMaps)
    {
        if (map->Save())
            ++saved;
        else
        {
            VeskLog(LOG_General, "Tiled map '%s' cannot be saved", map->GetPath().c_str());
            failed.push_back(map);
        }
    }
    // Only the maps whose Save failed stay listed: 3 modified maps with 1 failure return 2 and
    // leave that 1 for the next call.
    s_ModifiedMaps.swap(failed);
    return saved;
}

void CTiledMapResource::Reset()
{
    // Out-of-range sizes are pulled into 1..MaxSide first, so a Width of 0 gives a 1-wide map; the
    // laid size then matches the fresh empty blocks.
    m_Width = std::clamp<uint16_t>(m_Width, 1, MaxSide);
    m_Height = std::clamp<uint16_t>(m_Height, 1, MaxSide);
    m_Blocks.assign(size_t(m_Width) * m_Height, MapBlock());
    m_LaidWidth = m_Width;
    m_LaidHeight = m_Height;
}

// ---------------------------------------------------------------------------------------------------
// File

bool CTiledMapResource::OnSerialize(IFile& file)
{
    if (file.IsWriter())
    {
        Write(file);
        return true;
    }
    if (Read(file))
        return true;
    // Nothing half-read stays: the map is empty, at its default size.
    m_Textures.clear();
    // The same 30 x 20 as the member defaults, with no tile-set names and all blocks empty.
    m_Width = 30;
    m_Height = 20;
    Reset();
    return false;
}

bool CTiledMapResource::Read(IFile& file)
{
    const char* source = m_LoadKey.c_str();
    // The base resource's header comes first; the load key is used only to name the map in log
    // lines.
    if (!CResource::OnSerialize(file))
        return VeskLog(LOG_General, "Tiled map %s: the header is cut short", source), false;
    uint16_t width = 0, height = 0;
    uint32_t names = 0;
    if (!ReadValue(file, width) || !ReadValue(file, height) || !ReadValue(file, names))
        return VeskLog(LOG_General, "Tiled map %s: the size is cut short", source), false;
    if (width == 0 || height == 0 || width > MaxSide || height > MaxSide)
        return VeskLog(LOG_General, "Tiled map %s: %u x %u cells; 1 to %u per side are allowed", source,
                       unsigned(width), unsigned(height), unsigned(MaxSide)),
               false;
    // Each name takes at least its length; an index is 8 bits.
    if (names > 128 || names > Remaining(file) / 2)
        return VeskLog(LOG_General, "Tiled map %s: %u tile-set names, more than the file holds", source,
                       unsigned(names)),
               false;
    // The names are filled in place; when one is cut short, OnSerialize clears the partly filled
    // list.
    m_Textures.assign(names, std::string());
    for (std::string& name : m_Textures)
        if (!ReadString(file, name))
            return VeskLog(LOG_General, "Tiled map %s: a tile-set name is cut short", source), false;
    uint32_t blocks = 0;
    // The count must equal width x height and fit in the bytes left at 4 bytes each: a 30 x 20 map
    // needs 600 blocks and at least 2,400 remaining bytes.
    if (!ReadValue(file, blocks) || blocks != uint32_t(width) * height || blocks > Remaining(file) / 4)
        return VeskLog(LOG_General, "Tiled map %s: %u blocks for %u x %u cells, or fewer bytes than that", source,
                       unsigned(blocks), unsigned(width), unsigned(height)),
               false;
    // Width and Height change only once every count has passed its check.
    m_Width = width;
    m_Height = height;
    m_Blocks.resize(blocks);
    // Blocks are read as raw bytes straight into the MapBlock array, 4 bytes each as the
    // static_assert on MapBlock holds.
    if (file.Serialize(m_Blocks.data(), blocks * 4) != blocks * 4)
        return VeskLog(LOG_General, "Tiled map %s: the blocks are cut short", source), false;
    // The laid size is set only after the block bytes all arrived.
    m_LaidWidth = width;
    m_LaidHeight = height;
    return true;
}

void CTiledMapResource::Write(IFile& file)
{
    // When Width or Height changed without a relayout, the block count no longer matches, so the
    // blocks are moved to the new size first; otherwise the written count would not equal width x
    // height and Read would refuse the file.
    if (m_Blocks.size() != size_t(m_Width) * m_Height)
        Relayout(m_LaidWidth, m_LaidHeight);
    CResource::OnSerialize(file);
    file << m_Width << m_Height;
    uint32_t names = uint32_t(m_Textures.size());
    file << names;
    for (std::string& name : m_Textures)
    {
        // Longer names are written cut to 65,535 bytes, so the length prefix always matches the
        // bytes that follow.
        uint16_t length = uint16_t(std::min<size_t>(name.size(), 0xFFFF));
        file << length;
        file.Serialize(name.data(), length);
    }
    uint32_t blocks = uint32_t(m_Blocks.size());
    file << blocks;
    if (blocks)
        file.Serialize(m_Blocks.data(), blocks * 4);
}

// ---------------------------------------------------------------------------------------------------
// Edits

void CTiledMapResource::Relayout(unsigned oldWidth, unsigned oldHeight)
{
    // Example: 4 x 3 blocks resized to 2 x 5 keep columns 0..1 of rows 0..2; the block at (1, 2),
    // old index 2*4+1 = 9, lands at new index 2*2+1 = 5, and rows 3 and 4 start empty.
    m_Width = std::clamp<uint16_t>(m_Width, 1, MaxSide);
    m_Height = std::clamp<uint16_t>(m_Height, 1, MaxSide);
    std::vector<MapBlock> blocks(size_t(m_Width) * m_Height);
    for (unsigned y = 0; y < std::min<unsigned>(oldHeight, m_Height); ++y)
        for (unsigned x = 0; x < std::min<unsigned>(oldWidth, m_Width); ++x)
            if (size_t(y) * oldWidth + x < m_Blocks.size())
                blocks[size_t(y) * m_Width + x] = m_Blocks[size_t(y) * oldWidth + x];
    m_Blocks.swap(blocks);
    m_LaidWidth = m_Width;
    m_LaidHeight = m_Height;
}

void CTiledMapResource::OnPropertyPostChange(IProperty* property)
{
    CResource::OnPropertyPostChange(property);
    if (!property)
        return;
    const CName& name = property->GetName();
    if (name == CName("Width") || name == CName("Height"))
    {
        // The old layout comes from the laid size because Width and Height already hold the new
        // values here.
        Relayout(m_LaidWidth, m_LaidHeight);
        MarkChanged();
    }
}

// A linear search by name. Capping the list at 128 keeps every index below 0x80, since
// MapBlock::IsEmpty treats any index with the top bit set as empty; a full list returns
// MapBlock::Empty, so AddBlock then lays an empty block.
unsigned char CTiledMapResource::GetTexIndex(const CName& texture)
{
    const std::string name = texture.c_str();
    for (size_t i = 0; i < m_Textures.size(); ++i)
        if (m_Textures[i] == name)
            return (unsigned char)i;
    if (m_Textures.size() >= 128)
        return MapBlock::Empty;
    m_Textures.push_back(name);
    return (unsigned char)(m_Textures.size() - 1);
}

const MapBlock* CTiledMapResource::GetBlock(unsigned x, unsigned y) const
{
    // The size test also covers blocks not yet laid out to Width x Height, such as right after
    // Width grew but before a relayout.
    if (x >= m_Width || y >= m_Height || size_t(y) * m_Width + x >= m_Blocks.size())
        return nullptr;
    return &m_Blocks[size_t(y) * m_Width + x];
}

void CTiledMapResource::SetBlock(unsigned x, unsigned y, const MapBlock& block)
{
    if (!GetBlock(x, y))
        return;
    m_Blocks[size_t(y) * m_Width + x] = block;
    MarkChanged();
}

void CTiledMapResource::AddBlock(unsigned x, unsigned y, const CName& texture, char column, char row,
                                 unsigned char flags)
{
    MapBlock block;
    block.m_TileSet = GetTexIndex(texture);
    block.m_Column = uint8_t(column);
    block.m_Row = uint8_t(row);
    block.m_Flags = flags;
    SetBlock(x, y, block);
}

void CTiledMapResource::SelectBlock(unsigned x, unsigned y, int mode)
{
    if (!GetBlock(x, y))
        return;
    uint8_t& flags = m_Blocks[size_t(y) * m_Width + x].m_Flags;
    // Modes other than 0, 1 and 2 leave the flags as they are.
    if (mode == 0)
        flags &= uint8_t(~MapBlock::FlagSelected);
    else if (mode == 1)
        flags |= MapBlock::FlagSelected;
    else if (mode == 2)
        flags ^= MapBlock::FlagSelected;
    MarkChanged();
}
