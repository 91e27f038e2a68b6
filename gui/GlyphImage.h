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
