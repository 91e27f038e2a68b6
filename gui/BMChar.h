#pragma once
#include <cstdint>
#include <vector>

// The pixels of one glyph made at run time (or by the baker): RGBA rows top-down, white fill, black
// outline where the font has one. Its box in the atlas is Width x Height texels, of which the glyph's
// quad covers UVWidth x UVHeight (the quad's size in reference texels times the font's texel density).
struct GlyphImage
{
    unsigned m_Width = 0;
    unsigned m_Height = 0;
    float m_UVWidth = 0.0f;
    float m_UVHeight = 0.0f;
    std::vector<uint8_t> m_Pixels; // Width x Height x 4
};

// One glyph of a bitmap font. Sizes and offsets are reference texels (what a quad measures on a
// 1024 x 768 screen); the texture coordinates pick the glyph out of the atlas, which may hold it at a
// higher density. 44 bytes in definition files.
struct BMChar
{
    static constexpr unsigned FileSize = 44;

    uint16_t m_Code = 0;
    uint8_t m_Width = 0;
    uint8_t m_Height = 0;
    int8_t m_XOffset = 0; // from the pen position
    int8_t m_YOffset = 0; // from the line top
    uint8_t m_XAdvance = 0;
    uint8_t m_Reserved = 0;
    // (u, v) of the top-left, top-right, bottom-left and bottom-right corners, v = 0 at the top row.
    float m_UV[8] = {};
    // Run time only: the pixels the atlas is built from (null for definition fonts and blank glyphs).
    GlyphImage* m_Image = nullptr;
};
