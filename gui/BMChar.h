#pragma once
#include <cstdint>

struct GlyphImage;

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
