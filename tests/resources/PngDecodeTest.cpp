// Every kind of PNG the format allows, written here with libpng and loaded through Image: palettes,
// gray with alpha, colour keys, 1-16 bit samples, interlacing. Each expands to the engine's formats.
#include "ResourcesTestSupport.h"

#include <png.h>

#include <csetjmp>
#include <functional>
#include <vector>

using namespace ResourcesTest;

namespace
{
constexpr unsigned kWidth = 13, kHeight = 11; // odd sizes: partial bytes of packed rows, short interlace passes

// One PNG variant to write and its expected decode: the colour type and bit depth given to libpng,
// whether to interlace, the transparency setup and the Image format it should load as.
struct SPngKind
{
    const char* name;
    int colorType;
    int depth;
    bool interlaced;
    int keyed; // 0 none; palette: entries with alpha; gray / RGB: the colour of pixel (1, 1) is the key
    unsigned expectedFormat;
};

// Samples per pixel for each PNG colour type. Palette and plain gray both store one value per
// pixel and share the default.
unsigned Channels(int colorType)
{
    switch (colorType)
    {
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGBA:
        return 4;
    default:
        return 1;
    }
}

// The stored value of sample `c` of pixel (x, y). 16-bit samples are multiples of 257, so that every
// way of narrowing them to 8 bits gives the same byte.
unsigned Sample(const SPngKind& kind, unsigned x, unsigned y, unsigned c)
{
    // ((…) & 255) × 257 places the same byte in both halves, so for example 18 becomes 0x1212.
    if (kind.depth == 16)
        return ((x * 37 + y * 59 + c * 91) & 255) * 257;
    unsigned levels = 1u << kind.depth;
    // Palette indices stay below 16 because WritePng builds at most 16 entries. A 2-bit palette
    // keeps its natural 4 levels.
    if (kind.colorType == PNG_COLOR_TYPE_PALETTE)
        levels = std::min(levels, 16u);
    return (x * 3 + y * 5 + c * 7) % levels;
}

// For i below 16, i × 16 stays within a byte, so each entry differs from the others and its red
// and green fall in opposite directions.
png_color PaletteEntry(unsigned i)
{
    return {png_byte(i * 16), png_byte(255 - i * 16), png_byte(i * 7 + 3)};
}

// Index 0 gets alpha 0, so any palette with transparency has at least one fully transparent pixel.
unsigned char PaletteAlpha(unsigned i)
{
    return (unsigned char)(i * 40);
}

// Scales a depth-bit value to 0..255. At depth 2, 1 gives 1 × 255 / 3 = 85 and 3 gives 255. At
// depth 16 it takes the repeated byte.
unsigned char To8(const SPngKind& kind, unsigned value)
{
    return (unsigned char)(kind.depth == 16 ? value / 257 : value * 255 / ((1u << kind.depth) - 1));
}

// Computes what Image should report for pixel (x, y) of `kind` by decoding the same samples
// WritePng stored.
ColorRGBA Expected(const SPngKind& kind, unsigned x, unsigned y)
{
    unsigned channels = Channels(kind.colorType);
    unsigned s[4] = {};
    // A pixel counts as the colour key only if every channel matches pixel (1,1), where the key
    // was taken.
    bool isKey = kind.keyed != 0;
    for (unsigned c = 0; c < channels; ++c)
    {
        s[c] = Sample(kind, x, y, c);
        isKey = isKey && s[c] == Sample(kind, 1, 1, c);
    }
    switch (kind.colorType)
    {
    case PNG_COLOR_TYPE_PALETTE:
    {
        png_color entry = PaletteEntry(s[0]);
        // tRNS covers only the first `keyed` palette entries; indices above those are opaque.
        unsigned char alpha = s[0] < unsigned(kind.keyed) ? PaletteAlpha(s[0]) : 255;
        return {entry.red, entry.green, entry.blue, alpha};
    }
    case PNG_COLOR_TYPE_GRAY:
    {
        unsigned char g = To8(kind, s[0]);
        // Plain gray reads back as {g, g, g, g}; keyed gray becomes RGBA.
        return {g, g, g, kind.keyed ? (unsigned char)(isKey ? 0 : 255) : g};
    }
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        // Gray with alpha widens to RGBA by repeating gray into the three colour channels.
        return {To8(kind, s[0]), To8(kind, s[0]), To8(kind, s[0]), To8(kind, s[1])};
    case PNG_COLOR_TYPE_RGB:
        return {To8(kind, s[0]), To8(kind, s[1]), To8(kind, s[2]), (unsigned char)(isKey ? 0 : 255)};
    default:
        return {To8(kind, s[0]), To8(kind, s[1]), To8(kind, s[2]), To8(kind, s[3])};
    }
}

// libpng write callback that appends each block to the std::string given to png_set_write_fn.
void AppendToString(png_structp png, png_bytep data, size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void FlushNothing(png_structp)
{
}

// Runs the libpng calls; false if libpng reported an error.
bool WriteRows(png_structp png, png_infop info, png_bytepp rows, bool interlaced)
{
    // libpng reports errors by longjmp back here. Keeping setjmp in this small function means the
    // jump never skips the vectors and string WritePng owns.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_info(png, info);
    // Interlace handling makes png_write_image run the seven Adam7 passes over the full rows.
    if (interlaced)
        png_set_interlace_handling(png);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

// The file bytes of `kind`, written by libpng.
std::string WritePng(const SPngKind& kind)
{
    unsigned channels = Channels(kind.colorType);
    // Rows are bit-packed and rounded up to whole bytes: 13 one-bit gray pixels take (13 + 7) / 8
    // = 2 bytes.
    size_t rowBytes = (size_t(kWidth) * channels * kind.depth + 7) / 8;
    std::vector<std::vector<png_byte>> packed(kHeight, std::vector<png_byte>(rowBytes));
    std::vector<png_bytep> rows;
    for (unsigned y = 0; y < kHeight; ++y)
    {
        unsigned bit = 0;
        for (unsigned x = 0; x < kWidth; ++x)
            for (unsigned c = 0; c < channels; ++c, bit += kind.depth)
            {
                unsigned v = Sample(kind, x, y, c);
                // PNG stores 16-bit samples high byte first.
                if (kind.depth == 16)
                {
                    packed[y][bit / 8] = png_byte(v >> 8);
                    packed[y][bit / 8 + 1] = png_byte(v);
                }
                else // most significant bits first
                    packed[y][bit / 8] |= png_byte(v << (8 - kind.depth - bit % 8));
            }
        rows.push_back(packed[y].data());
    }

    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, &AppendToString, &FlushNothing);
    png_set_IHDR(png, info, kWidth, kHeight, kind.depth, kind.colorType,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    png_color_16 key{};
    if (kind.colorType == PNG_COLOR_TYPE_PALETTE)
    {
        // The palette has 2, 4 or 16 entries, never more than 16, matching the index cap in
        // Sample.
        for (unsigned i = 0; i < std::min(16u, 1u << kind.depth); ++i)
            palette.push_back(PaletteEntry(i));
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        // Only the first `keyed` entries get alpha values; libpng treats the rest as opaque.
        for (int i = 0; i < kind.keyed; ++i)
            alphas.push_back(PaletteAlpha(unsigned(i)));
        if (kind.keyed)
            png_set_tRNS(png, info, alphas.data(), kind.keyed, nullptr);
    }
    else if (kind.keyed)
    {
        // All four key fields are filled; libpng reads gray for gray images and red, green and
        // blue for RGB.
        key.gray = png_uint_16(Sample(kind, 1, 1, 0));
        key.red = png_uint_16(Sample(kind, 1, 1, 0));
        key.green = png_uint_16(Sample(kind, 1, 1, 1));
        key.blue = png_uint_16(Sample(kind, 1, 1, 2));
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    bool written = WriteRows(png, info, rows.data(), kind.interlaced);
    png_destroy_write_struct(&png, &info);
    // An empty string signals a libpng error, which the test asserts against.
    return written ? out : std::string();
}

class PngDecodeTest : public ResourcesFixture
{
};
} // namespace

TEST_F(PngDecodeTest, EveryKindOfPngExpandsToTheEngineFormats)
{
    const SPngKind kinds[] = {
        {"palette 8-bit", PNG_COLOR_TYPE_PALETTE, 8, false, 0, IF_RGBA},
        {"palette 4-bit", PNG_COLOR_TYPE_PALETTE, 4, false, 0, IF_RGBA},
        {"palette 2-bit with alpha", PNG_COLOR_TYPE_PALETTE, 2, false, 3, IF_RGBA},
        {"palette 1-bit with alpha", PNG_COLOR_TYPE_PALETTE, 1, false, 1, IF_RGBA},
        {"palette 8-bit with alpha", PNG_COLOR_TYPE_PALETTE, 8, false, 5, IF_RGBA},
        {"gray with alpha 8-bit", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, 0, IF_RGBA},
        {"gray with alpha 16-bit", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, 0, IF_RGBA},
        {"gray 1-bit", PNG_COLOR_TYPE_GRAY, 1, false, 0, IF_Grayscale},
        {"gray 2-bit", PNG_COLOR_TYPE_GRAY, 2, false, 0, IF_Grayscale},
        {"gray 4-bit", PNG_COLOR_TYPE_GRAY, 4, false, 0, IF_Grayscale},
        {"gray 8-bit", PNG_COLOR_TYPE_GRAY, 8, false, 0, IF_Grayscale},
        {"gray 16-bit", PNG_COLOR_TYPE_GRAY, 16, false, 0, IF_Grayscale},
        {"RGB 8-bit", PNG_COLOR_TYPE_RGB, 8, false, 0, IF_RGB},
        {"RGB 16-bit", PNG_COLOR_TYPE_RGB, 16, false, 0, IF_RGB},
        {"RGBA 16-bit", PNG_COLOR_TYPE_RGBA, 16, false, 0, IF_RGBA},
        {"gray 8-bit colour key", PNG_COLOR_TYPE_GRAY, 8, false, 1, IF_RGBA},
        {"gray 2-bit colour key", PNG_COLOR_TYPE_GRAY, 2, false, 1, IF_RGBA},
        {"gray 16-bit colour key", PNG_COLOR_TYPE_GRAY, 16, false, 1, IF_RGBA},
        {"RGB 8-bit colour key", PNG_COLOR_TYPE_RGB, 8, false, 1, IF_RGBA},
        {"RGB 16-bit colour key", PNG_COLOR_TYPE_RGB, 16, false, 1, IF_RGBA},
        {"interlaced RGBA 8-bit", PNG_COLOR_TYPE_RGBA, 8, true, 0, IF_RGBA},
        {"interlaced RGB 8-bit", PNG_COLOR_TYPE_RGB, 8, true, 0, IF_RGB},
        {"interlaced gray 1-bit", PNG_COLOR_TYPE_GRAY, 1, true, 0, IF_Grayscale},
        {"interlaced palette 4-bit with alpha", PNG_COLOR_TYPE_PALETTE, 4, true, 2, IF_RGBA},
        {"interlaced RGB 16-bit colour key", PNG_COLOR_TYPE_RGB, 16, true, 1, IF_RGBA},
    };
    for (const SPngKind& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        std::string bytes = WritePng(kind);
        ASSERT_FALSE(bytes.empty());
        WriteBytes(Path("kind.png"), bytes);
        // The log is cleared per kind, so messages from one load cannot be mistaken for another's.
        ClearLog();
        Image image;
        ASSERT_TRUE(image.Load(Path("kind.png").c_str()));
        EXPECT_EQ(image.GetFormat(), kind.expectedFormat);
        ASSERT_EQ(image.GetWidth(), kWidth);
        ASSERT_EQ(image.GetHeight(), kHeight);
        unsigned transparent = 0, wrong = 0;
        for (unsigned y = 0; y < kHeight; ++y)
            for (unsigned x = 0; x < kWidth; ++x)
            {
                ColorRGBA want = Expected(kind, x, y), got = image.GetPixel(x, y);
                // Counts fully transparent pixels in RGBA results to show that transparency
                // survived decoding.
                transparent += got.a == 0 && kind.expectedFormat == IF_RGBA;
                // At most three mismatches are printed per kind, while `wrong` still counts them
                // all.
                if (got != want && wrong++ < 3)
                {
                    ADD_FAILURE() << "pixel " << x << "," << y << ": got " << int(got.r) << " " << int(got.g) << " "
                                  << int(got.b) << " " << int(got.a) << ", want " << int(want.r) << " "
                                  << int(want.g) << " " << int(want.b) << " " << int(want.a);
                }
            }
        // For gray and RGB keys, pixel (1,1) is the key itself and its neighbour (2,1) has other
        // samples, so one must be transparent and the other opaque.
        if (kind.keyed && kind.colorType != PNG_COLOR_TYPE_PALETTE)
        {
            EXPECT_EQ(image.GetPixel(1, 1).a, 0) << "the key colour is transparent";
            EXPECT_EQ(image.GetPixel(2, 1).a, 255);
        }
        if (kind.keyed)
        {
            // Palette cases reach 0 through index 0, which pixel (0,0) uses and whose alpha is 0.
            EXPECT_GT(transparent, 0u);
        }
    }
}

TEST_F(PngDecodeTest, KeyedPictureLoadsAsATextureWithItsKeyTransparent)
{
    const SPngKind kind{"RGB colour key", PNG_COLOR_TYPE_RGB, 8, false, 1, IF_RGBA};
    WriteBytes(Path("keyed.png"), WritePng(kind));
    Image texture;
    ASSERT_TRUE(texture.LoadHeader(Path("keyed.png").c_str(), true) && texture.LoadData());
    EXPECT_EQ(texture.GetFormat(), IF_RGBA);
    // 13 wide pads to 16, and 11 high pads to 16 as well.
    EXPECT_EQ(texture.GetWidth(), 16u);
    // Texture rows are stored bottom-up over the padded height.
    unsigned row = texture.GetHeight() - 2;
    // Bottom-up over 16 rows puts picture row 1 at texture row 16 - 1 - 1 = 14, so (1, 14) is the
    // key pixel.
    EXPECT_EQ(texture.GetPixel(1, row).a, 0);
    EXPECT_EQ(texture.GetPixel(2, row), Expected(kind, 2, 1));
}
