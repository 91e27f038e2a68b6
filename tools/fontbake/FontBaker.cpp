/*
 * Bakes one font key. It splits the key into a face name and four numeric style fields, loads the
 * face file, and rasterizes each wanted character. It then packs the glyph images into one atlas
 * and frees them. The atlas PNG is written by renaming a temporary file, and the glyph table
 * through ToolFiles::WriteReplacing. Each failing step returns false with a message in `error`.
 */
#include "tools/fontbake/FontBaker.h"

#include "files/MemoryWriter.h"
#include "gui/GlyphImage.h"
#include "gui/FontAtlas.h"
#include "gui/FontDefinition.h"
#include "gui/GlyphRasterizer.h"
#include "resources/Image.h"
#include "tools/common/ToolFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
// Codes 0xA1 through 0xFF are the Latin-1 letters and signs above the no-break space, added after
// the rasterizer's default set.
std::vector<uint16_t> BakedCharacters()
{
    std::vector<uint16_t> codes = CGlyphRasterizer::DefaultCharacters();
    for (uint16_t code = 0xA1; code <= 0xFF; ++code)
        codes.push_back(code);
    codes.push_back(0x2026); // ellipsis
    codes.push_back(0x201C); // opening quote
    return codes;
}
} // namespace

bool CFontBaker::Bake(const std::string& key, const std::string& facesDir, const std::string& dataDir,
                      std::string& error)
{
    // <face>.<size>.<outline>.<black outline>.<autohint>
    std::vector<std::string> parts;
    size_t start = 0;
    // Splits at every dot, so "face.12.1.0.1" gives five parts, while a face name that itself
    // holds a dot gives six and is rejected below.
    for (size_t dot = key.find('.'); dot != std::string::npos; dot = key.find('.', start))
    {
        parts.push_back(key.substr(start, dot - start));
        start = dot + 1;
    }
    parts.push_back(key.substr(start));
    if (parts.size() != 5 || parts[0].empty())
    {
        error = "'" + key + "' is not <face>.<size>.<outline>.<black outline>.<autohint>";
        return false;
    }
    const std::string facePath = facesDir + "/" + parts[0] + ".fnt";
    std::ifstream faceFile(facePath, std::ios::binary);
    if (!faceFile)
    {
        error = "no face file " + facePath;
        return false;
    }
    std::vector<uint8_t> face((std::istreambuf_iterator<char>(faceFile)), std::istreambuf_iterator<char>());
    CGlyphRasterizer::Style style;
    // Fields are read with atoi: "12" gives 12 and non-numeric text gives 0, so any nonzero number
    // turns a flag on.
    style.size = std::atoi(parts[1].c_str());
    style.outline = std::atoi(parts[2].c_str());
    style.blackOutline = std::atoi(parts[3].c_str()) != 0;
    style.forceAutohint = std::atoi(parts[4].c_str()) != 0;
    CGlyphRasterizer rasterizer;
    // On failure Open leaves its own message in `error`, which is then prefixed with the face
    // path.
    if (!rasterizer.Open(std::move(face), style, error))
    {
        error = facePath + ": " + error;
        return false;
    }

    CFontDefinition definition;
    definition.m_LineHeight = rasterizer.GetLineHeight();
    definition.m_Base = rasterizer.GetBase();
    definition.m_Size = style.size;
    definition.m_Outline = style.outline;
    definition.m_BlackOutline = style.blackOutline;
    definition.m_ForceAutohint = style.forceAutohint;
    for (uint16_t code : BakedCharacters())
    {
        BMChar glyph;
        GlyphImage* image = nullptr;
        if (!rasterizer.Rasterize(code, glyph, image))
            continue; // the face lacks it: the engine makes it "?"
        // The glyph keeps the image Rasterize handed back until the atlas is built.
        glyph.m_Image = image;
        definition.m_Glyphs.push_back(glyph);
    }
    Image atlas;
    // Every glyph image is freed right after packing, whether or not it fitted, so the definition
    // written later carries no image pointers.
    const bool packed = CFontAtlas::Build(definition.m_Glyphs, atlas);
    for (BMChar& glyph : definition.m_Glyphs)
    {
        delete glyph.m_Image;
        glyph.m_Image = nullptr;
    }
    if (!packed)
    {
        error = "the glyphs do not fit one texture";
        return false;
    }

    // The glyph table is serialized before any file is touched, so a failure here leaves the data
    // tree unchanged.
    CMemoryWriter writer;
    if (!definition.Write(writer))
    {
        error = "the definition could not be written";
        return false;
    }
    const std::string pngPath = dataDir + "/textures/fonts/" + key + ".png";
    // The atlas is saved under this name and then renamed over the final path, so the final PNG is
    // either the old file or a complete new one.
    const std::string temporary = pngPath + ".part.png";
    std::filesystem::create_directories(dataDir + "/textures/fonts");
    if (!atlas.Save(temporary.c_str()))
    {
        error = "cannot write " + temporary;
        return false;
    }
    std::error_code failed;
    std::filesystem::rename(temporary, pngPath, failed);
    if (failed)
    {
        error = "cannot write " + pngPath;
        return false;
    }
    // The glyph table is written last, after its atlas is in place.
    return ToolFiles::WriteReplacing(dataDir + "/definitions/fonts/" + key + ".dat", writer.GetData(),
                                     writer.GetSize(), error);
}
