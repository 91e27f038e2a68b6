#pragma once
#include "gui/BMChar.h"

#include <string>
#include <vector>

class IFile;

// The definition file of a pre-built font ("definitions/fonts/<key>.dat"), little-endian: glyph count,
// that many 44-byte glyph records, line height, base, size, outline (4 bytes each), black outline and
// force autohint (1 byte each). Written by the font baker, read by the engine.
class CFontDefinition
{
public:
    std::vector<BMChar> m_Glyphs;
    int m_LineHeight = 0;
    int m_Base = 0;
    int m_Size = 0;
    int m_Outline = 0;
    bool m_BlackOutline = false;
    bool m_ForceAutohint = false;

    // False with `error` filled for a damaged file: a count beyond the data, a stream that ends early,
    // a line height outside 1..255, texture coordinates outside 0..1. Glyph images stay null.
    bool Read(IFile& file, std::string& error);
    bool Write(IFile& file) const;
};
