/*
 * Turns face-file glyphs into atlas images and metrics. Open checks the style, starts FreeType on
 * the bytes it is given, and sizes the face at Density times the reference size. For outlined
 * styles it also makes a round stroker, and it derives base and line height in reference texels.
 * Rasterize loads one glyph, renders a fill and an optional outline coverage layer, places their
 * joint box on whole reference texels and composites both into an RGBA image.
 */
#include "gui/GlyphRasterizer.h"

#include "gui/GlyphImage.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>

struct CGlyphRasterizer::Impl
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Stroker stroker = nullptr;
    // Must outlive face, because FreeType reads a memory face from this buffer without copying it.
    std::vector<uint8_t> data; // FreeType reads the face from here while it is open

    // Stroker and face are released before the library that created them.
    ~Impl()
    {
        if (stroker)
            FT_Stroker_Done(stroker);
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

namespace
{
// A rendered 8-bit coverage bitmap, placed relative to the pen on the baseline (y up).
struct Coverage
{
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

bool Render(FT_Glyph glyph, FT_Stroker stroker, Coverage& out)
{
    FT_Glyph copy = nullptr;
    // Works on a copy because stroking and bitmap conversion replace the glyph they are given, and
    // the caller renders the same glyph twice.
    if (FT_Glyph_Copy(glyph, &copy))
        return false;
    // inside=false keeps the outer border, so the outline surrounds the fill.
    if (stroker && FT_Glyph_StrokeBorder(&copy, stroker, false, true))
    {
        FT_Done_Glyph(copy);
        return false;
    }
    if (FT_Glyph_To_Bitmap(&copy, FT_RENDER_MODE_NORMAL, nullptr, true))
    {
        FT_Done_Glyph(copy);
        return false;
    }
    auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(copy);
    const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
    out.left = bitmapGlyph->left;
    out.top = bitmapGlyph->top;
    out.width = int(bitmap.width);
    out.height = int(bitmap.rows);
    out.pixels.assign(size_t(out.width) * size_t(out.height), 0);
    // Rows are copied by pitch; bitmaps in any other pixel mode stay all zero.
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
        for (int y = 0; y < out.height; ++y)
            std::copy_n(bitmap.buffer + y * bitmap.pitch, out.width, out.pixels.begin() + y * out.width);
    FT_Done_Glyph(copy);
    return true;
}
} // namespace

CGlyphRasterizer::CGlyphRasterizer() = default;
CGlyphRasterizer::~CGlyphRasterizer() = default;

bool CGlyphRasterizer::IsOpen() const { return m_Impl && m_Impl->face; }

bool CGlyphRasterizer::Open(std::vector<uint8_t> face, const Style& style, std::string& error)
{
    // Resetting first leaves the rasterizer closed after any failure below.
    m_Impl.reset();
    if (style.size < 1 || style.size > 255 || style.outline < 0 || style.outline > 32)
    {
        error = "font size " + std::to_string(style.size) + " or outline " + std::to_string(style.outline) +
                " out of range";
        return false;
    }
    auto impl = std::make_unique<Impl>();
    impl->data = std::move(face);
    if (FT_Init_FreeType(&impl->library))
    {
        error = "FreeType could not start";
        return false;
    }
    if (impl->data.empty() ||
        FT_New_Memory_Face(impl->library, impl->data.data(), FT_Long(impl->data.size()), 0, &impl->face))
    {
        error = "not a face file FreeType can read";
        return false;
    }
    // Example: size 14 asks FreeType for 28-pixel glyphs.
    if (FT_Set_Pixel_Sizes(impl->face, 0, FT_UInt(std::lround(style.size * Density))))
    {
        error = "the face has no size " + std::to_string(style.size);
        return false;
    }
    if (style.outline > 0)
    {
        if (FT_Stroker_New(impl->library, &impl->stroker))
        {
            error = "FreeType could not make an outline";
            return false;
        }
        // The radius is in 26.6 fixed point: outline 1 becomes 1 * 2 * 64 = 128, that is two
        // pixels.
        FT_Stroker_Set(impl->stroker, FT_Fixed(style.outline * Density * 64.0f), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
    }
    m_Impl = std::move(impl);
    m_Style = style;
    const FT_Size_Metrics& metrics = m_Impl->face->size->metrics;
    // Metrics are 26.6 pixels; dividing by 64 and Density gives reference texels, e.g. ascender
    // 1664 gives 13. The outline adds to the base once and to the line height on both sides.
    m_Base = int(std::lround(metrics.ascender / 64.0 / Density)) + style.outline;
    m_LineHeight = int(std::lround(metrics.height / 64.0 / Density)) + 2 * style.outline;
    return true;
}

bool CGlyphRasterizer::HasGlyph(uint16_t code) const
{
    // '\n' counts as present even though faces hold no glyph for it.
    return IsOpen() && (code == '\n' || FT_Get_Char_Index(m_Impl->face, code) != 0);
}

bool CGlyphRasterizer::Rasterize(uint16_t code, BMChar& out, GlyphImage*& image) const
{
    image = nullptr;
    out = BMChar();
    out.m_Code = code;
    if (!IsOpen())
        return false;
    if (code == '\n')
        return true; // a line break takes no space
    const FT_UInt index = FT_Get_Char_Index(m_Impl->face, code);
    if (index == 0)
        return false;
    const FT_Int32 flags = FT_LOAD_DEFAULT | (m_Style.forceAutohint ? FT_LOAD_FORCE_AUTOHINT : 0);
    if (FT_Load_Glyph(m_Impl->face, index, flags))
        return false;
    const float advance = float(m_Impl->face->glyph->advance.x) / 64.0f;
    // Outlines overlap their neighbours rather than spreading the text, so an outlined copy lines up
    // with the plain text drawn over it.
    out.m_XAdvance = uint8_t(std::clamp(int(std::lround(advance / Density)), 0, 255));
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(m_Impl->face->glyph, &glyph))
        return false;
    Coverage fill, border;
    bool ok = Render(glyph, nullptr, fill);
    if (ok && m_Impl->stroker)
        ok = Render(glyph, m_Impl->stroker, border);
    FT_Done_Glyph(glyph);
    if (!ok)
        return false;
    if (fill.width == 0 && border.width == 0)
        return true; // blank (space)

    // The box of both layers in texels, relative to the pen (x right) and the baseline (y up).
    int left = fill.left, top = fill.top, right = fill.left + fill.width, bottom = fill.top - fill.height;
    if (border.width > 0)
    {
        left = std::min(left, border.left);
        top = std::max(top, border.top);
        right = std::max(right, border.left + border.width);
        bottom = std::min(bottom, border.top - border.height);
    }
    // The quad starts on whole reference texels; the pixels sit inside it where FreeType put them.
    const float baseline = float(m_Base) * Density;
    // glyphTop measures the box top downward from the line top, which lies m_Base above the
    // baseline.
    const float glyphTop = baseline - float(top);
    // Example with Density 2: left 3 gives xOffset 1 and padX 1; a 10-texel-wide box then needs
    // ceil((1 + 10) / 2) = 6 reference texels, 12 image texels.
    const int xOffset = int(std::floor(float(left) / Density));
    const int yOffset = int(std::floor(glyphTop / Density));
    const int padX = int(std::lround(float(left) - float(xOffset) * Density));
    const int padY = int(std::lround(glyphTop - float(yOffset) * Density));
    const int widthRef = int(std::ceil(float(padX + right - left) / Density));
    const int heightRef = int(std::ceil(float(padY + top - bottom) / Density));
    // Offsets and sizes must fit the int8_t and uint8_t casts below; larger glyphs are rejected.
    if (widthRef > 255 || heightRef > 255 || xOffset < -128 || xOffset > 127 || yOffset < -128 || yOffset > 127)
        return false;
    out.m_XOffset = int8_t(xOffset);
    out.m_YOffset = int8_t(yOffset);
    out.m_Width = uint8_t(widthRef);
    out.m_Height = uint8_t(heightRef);

    auto* result = new GlyphImage;
    result->m_UVWidth = float(widthRef) * Density;
    result->m_UVHeight = float(heightRef) * Density;
    result->m_Width = unsigned(std::ceil(result->m_UVWidth));
    result->m_Height = unsigned(std::ceil(result->m_UVHeight));
    result->m_Pixels.assign(size_t(result->m_Width) * result->m_Height * 4, 0);
    auto sample = [](const Coverage& layer, int x, int y) -> unsigned {
        // (x, y): texel of the glyph box, relative to its pen-and-baseline position.
        const int lx = x - layer.left, ly = layer.top - y;
        // Coverage rows run top-down while y grows upward, hence layer.top - y.
        if (lx < 0 || ly < 0 || lx >= layer.width || ly >= layer.height)
            return 0;
        return layer.pixels[size_t(ly) * layer.width + lx];
    };
    for (unsigned py = 0; py < result->m_Height; ++py)
        for (unsigned px = 0; px < result->m_Width; ++px)
        {
            // Maps image texel (px, py) back to box coordinates by undoing the padding, with y
            // flipped.
            const int x = left + int(px) - padX;
            const int y = top - (int(py) - padY);
            const unsigned f = sample(fill, x, y);
            const unsigned b = sample(border, x, y);
            const unsigned alpha = std::max(f, b);
            uint8_t* texel = &result->m_Pixels[(size_t(py) * result->m_Width + px) * 4];
            // A black outline darkens where the fill does not cover; a plain one is white like the fill.
            const unsigned white = m_Style.blackOutline && alpha ? f * 255 / alpha : 255;
            // With a black outline, fill 0 under border 255 is black, and fill 128 under border
            // 255 gives 128 * 255 / 255 = 128 grey.
            texel[0] = texel[1] = texel[2] = uint8_t(white);
            texel[3] = uint8_t(alpha);
        }
    image = result;
    return true;
}

const std::vector<uint16_t>& CGlyphRasterizer::DefaultCharacters()
{
    // Built once on first call; a function-local static is initialised exactly once even with
    // concurrent callers.
    static const std::vector<uint16_t> s_Characters = [] {
        std::vector<uint16_t> codes = {'\n', ' '};
        const char* keyboard = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~0123456789"
                               "QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm";
        for (const char* c = keyboard; *c; ++c)
            codes.push_back(uint16_t(*c));
        for (uint16_t quote : {0x2013, 0x201E, 0x201D, 0x2019})
            codes.push_back(quote);
        return codes;
    }();
    return s_Characters;
}
