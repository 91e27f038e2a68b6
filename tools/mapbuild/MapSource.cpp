/*
 * Turns a text map into a CTiledMapResource and writes it out. Parse reads every line and collects
 * each problem in m_Diagnostics instead of stopping at the first one. It fills the resource only
 * once the whole text is free of errors, and Write is meant to follow a successful Parse. The
 * resource is created in the constructor and released in the destructor, so the object holds one
 * reference for its whole life.
 */
#include "tools/mapbuild/MapSource.h"

#include "drawables/TiledMapResource.h"
#include "files/MemoryReader.h"
#include "files/MemoryWriter.h"
#include "tools/common/SourceLine.h"
#include "tools/common/ToolFiles.h"

#include <cstring>

CMapSource::CMapSource(const std::string& sourceName)
    : m_Diagnostics(sourceName), m_Map(CObject::CreateObject<CTiledMapResource>())
{
}

CMapSource::~CMapSource()
{
    if (m_Map)
        m_Map->Release();
}

bool CMapSource::Parse(const std::string& text)
{
    std::string tileSet;
    // One parsed word, and an empty cell adds no block; "37n" gives column 3, row 7 and the
    // no-physics flag.
    struct SCell
    {
        bool empty = true;
        char column = 0, row = 0;
        unsigned char flags = 0;
    };
    std::vector<std::vector<SCell>> rows;
    const std::vector<std::string> lines = CSourceLine::SplitLines(text);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const int line = int(i) + 1;
        CSourceLine source;
        std::string error;
        if (!source.Parse(lines[i], error))
        {
            m_Diagnostics.Error(line, error);
            continue;
        }
        if (source.IsEmpty())
            continue;
        const std::vector<std::string>& words = source.GetWords();
        if (words[0] == "tileset")
        {
            // A second tileset line is an error, and the first name stays.
            if (words.size() != 2 || !tileSet.empty())
                m_Diagnostics.Error(line, "expected one \"tileset <name>\" line");
            else
                tileSet = words[1];
            continue;
        }
        std::vector<SCell> row;
        for (const std::string& word : words)
        {
            SCell cell;
            // Only the first two characters are tested here; the length rules below reject "5",
            // "123" and "37x".
            const bool digits = word.size() >= 2 && word[0] >= '0' && word[0] <= '9' && word[1] >= '0' && word[1] <= '9';
            if (word == "..")
                ;
            else if (digits && (word.size() == 2 || (word.size() == 3 && word[2] == 'n')))
            {
                cell.empty = false;
                cell.column = char(word[0] - '0');
                cell.row = char(word[1] - '0');
                cell.flags = word.size() == 3 ? MapBlock::FlagNoPhysics : 0;
            }
            else
                m_Diagnostics.Error(line, "cell \"" + word + "\" is neither \"..\" nor two digits (column, row)");
            // Rejected words still take a slot, so the cells after them keep their columns.
            row.push_back(cell);
        }
        rows.push_back(std::move(row));
    }
    if (tileSet.empty())
        m_Diagnostics.FileError("no \"tileset\" line");
    // Rows may differ in length: a row shorter than the widest leaves its missing right-hand cells
    // empty, since the loop below walks only the cells each row has.
    size_t width = 0;
    for (const auto& row : rows)
        width = std::max(width, row.size());
    if (rows.empty() || width == 0 || width > CTiledMapResource::MaxSide || rows.size() > CTiledMapResource::MaxSide)
        m_Diagnostics.FileError("a map has 1 to " + std::to_string(CTiledMapResource::MaxSide) + " rows and columns");
    if (m_Diagnostics.HasErrors())
        return false;
    m_Map->m_Width = uint16_t(width);
    m_Map->m_Height = uint16_t(rows.size());
    m_Map->Reset();
    // Called before the blocks, so it runs even when every cell is "..".
    m_Map->GetTexIndex(CName(tileSet));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            if (!rows[y][x].empty)
                m_Map->AddBlock(unsigned(x), unsigned(y), CName(tileSet), rows[y][x].column, rows[y][x].row,
                                rows[y][x].flags);
    return true;
}

bool CMapSource::Write(const std::string& output)
{
    CMemoryWriter writer;
    if (!m_Map->OnSerialize(writer))
    {
        m_Diagnostics.FileError("the map cannot be written");
        return false;
    }
    CTiledMapResource* copy = CObject::CreateObject<CTiledMapResource>();
    CMemoryReader reader(writer.GetData(), writer.GetSize(), false);
    // The written bytes are read into a fresh resource, and each field the builder set is
    // compared. The blocks are compared byte for byte, at four bytes per block, and only after
    // their counts match, so the memcmp stays within both arrays.
    const bool same = copy->OnSerialize(reader) && copy->m_Width == m_Map->m_Width &&
                      copy->m_Height == m_Map->m_Height && copy->m_Textures == m_Map->m_Textures &&
                      copy->GetBlocks().size() == m_Map->GetBlocks().size() &&
                      std::memcmp(copy->GetBlocks().data(), m_Map->GetBlocks().data(), m_Map->GetBlocks().size() * 4) == 0;
    // Released before the result is acted on, so no path keeps the copy alive.
    copy->Release();
    if (!same)
    {
        m_Diagnostics.FileError("the written map does not read back as built");
        return false;
    }
    std::string error;
    if (!ToolFiles::WriteReplacing(output, writer.GetData(), writer.GetSize(), error))
    {
        m_Diagnostics.FileError(error);
        return false;
    }
    return true;
}
