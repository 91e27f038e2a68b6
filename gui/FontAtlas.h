#pragma once
#include "gui/BMChar.h"

#include <vector>

class Image;

// Lays the glyph images of a font out in one texture: each takes its box plus a gap of Gap texels
// (so that filtering never reaches a neighbour), the smallest power-of-two size that holds them all
// is searched (heights in the outer loop, widths in the inner, 64 to MaxSize), and every glyph's
// texture coordinates are set. Shared by the font baker and the engine.
class CFontAtlas
{
public:
    static constexpr unsigned Gap = 2;
    static constexpr unsigned MaxSize = 4096;

    // Fills `image` (RGBA, rows top-down) and the glyphs' coordinates. False when the glyphs do not
    // fit the largest size; glyphs without an image keep zero coordinates.
    static bool Build(std::vector<BMChar>& glyphs, Image& image);
};
