#pragma once
#include "gui/BMChar.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The one place glyphs are made from a face file (TrueType or OpenType), shared by the font baker and
// the engine's build-from-face path so both produce the same metrics and pixels. Glyphs are drawn at
// Density texels per reference texel, so that text stays sharp when the 4:3 picture is shown up to
// 1536 pixels high; sizes, offsets and advances come out in reference texels.
class CGlyphRasterizer
{
public:
    // Texels per reference texel of every glyph made here (the full-screen picture of a 1080p or
    // 1440p screen is 1.4 to 1.9 times the 768-line reference).
    static constexpr float Density = 2.0f;

    struct Style
    {
        int size = 14;        // em height in reference texels
        int outline = 0;      // outline width in reference texels
        bool blackOutline = false;
        bool forceAutohint = false;
    };

    CGlyphRasterizer();
    ~CGlyphRasterizer();
    CGlyphRasterizer(const CGlyphRasterizer&) = delete;
    CGlyphRasterizer& operator=(const CGlyphRasterizer&) = delete;

    // Takes the face file's bytes. False (with `error` filled) when FreeType cannot read them or the
    // size is outside 1..255.
    bool Open(std::vector<uint8_t> face, const Style& style, std::string& error);
    bool IsOpen() const;
    // Whether the face has a glyph for the character.
    bool HasGlyph(uint16_t code) const;
    // Fills the metrics of `out` and, for a visible glyph, a new image (the caller owns it). False when
    // the face lacks the character or FreeType fails.
    bool Rasterize(uint16_t code, BMChar& out, GlyphImage*& image) const;
    int GetLineHeight() const { return m_LineHeight; }
    int GetBase() const { return m_Base; }

    // The characters every font starts with: line feed, space, ASCII punctuation, digits, letters and
    // the typographic dash and quotes.
    static const std::vector<uint16_t>& DefaultCharacters();

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
    Style m_Style;
    int m_LineHeight = 0;
    int m_Base = 0;
};
