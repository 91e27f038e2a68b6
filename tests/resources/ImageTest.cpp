/*
 * Round-trip and transformation tests for Image, run on a ResourcesFixture that supplies paths,
 * logging and the pattern images built by MakePattern and MakeSolid. Each test builds an image in
 * memory, changes it, saves and loads it, or both. It then compares sizes, formats and raw bytes
 * against values worked out by hand. The PNG and cooked-file tests write into the fixture's Path
 * folder and read the same file back in the same step. Several resampling tests set the static
 * Image::s_ResampleFilter, so every test that relies on a filter sets it first.
 */
#include "ResourcesTestSupport.h"

#include "files/FileManager.h"

#include <cstring>

using namespace ResourcesTest;

namespace
{
class ImageTest : public ResourcesFixture
{
protected:
    // Checks every pixel against PatternPixel and reports only the first mismatch, labelled with
    // `what`, so one bad image adds a single failure instead of one per pixel.
    static void ExpectPattern(const Image& image, unsigned bytesPerPixel, const std::string& what)
    {
        for (unsigned y = 0; y < image.GetHeight(); ++y)
            for (unsigned x = 0; x < image.GetWidth(); ++x)
                if (image.GetPixel(x, y) != PatternPixel(x, y, bytesPerPixel))
                {
                    ADD_FAILURE() << what << ": pixel " << x << "," << y << " differs";
                    // Stopping here keeps a wholly wrong image from flooding the log with
                    // thousands of failures.
                    return;
                }
    }
};

// Copies the whole buffer, mip levels included, so EXPECT_EQ on two results compares every stored
// byte and prints a readable difference.
std::vector<unsigned char> Bytes(const Image& image)
{
    return std::vector<unsigned char>(image.GetData(), image.GetData() + image.GetDataSize());
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// PNG

TEST_F(ImageTest, PngRoundTripKeepsEveryPixel)
{
    struct Case
    {
        unsigned width, height, bpp;
        // Noise replaces the pattern so the PNG writer also handles data that barely compresses,
        // not only smooth gradients.
        bool noise; // data that does not compress
        unsigned format;
    };
    // The loaded format follows from the byte count alone: 1 byte gives IF_Grayscale, 3 give
    // IF_RGB and 4 give IF_RGBA.
    const Case cases[] = {
        {1, 1, 1, false, IF_Grayscale}, {5, 3, 3, false, IF_RGB},  {100, 60, 4, false, IF_RGBA},
        {17, 33, 1, false, IF_Grayscale}, {64, 64, 4, true, IF_RGBA}, {31, 7, 3, true, IF_RGB},
    };
    for (const Case& c : cases)
    {
        std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.bpp) +
                           (c.noise ? " noise" : "");
        auto image = MakePattern(c.width, c.height, c.bpp);
        if (c.noise)
        {
            // The fixed seed makes the noise the same on every run, so a failure can be
            // reproduced.
            uint32_t state = 12345;
            unsigned char* data = image->GetData();
            for (unsigned i = 0; i < image->GetDataSize(); ++i)
            {
                // Three xorshift-style shift-and-xor steps per byte; only the low byte of the
                // state is stored.
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                data[i] = (unsigned char)state;
            }
        }
        // Every case reuses one file name, so each Save must overwrite the previous case's file
        // fully.
        ASSERT_TRUE(image->Save(Path("round.png").c_str())) << what;
        Image loaded;
        ASSERT_TRUE(loaded.Load(Path("round.png").c_str())) << what;
        EXPECT_EQ(loaded.GetFormat(), c.format) << what;
        EXPECT_EQ(loaded.GetWidth(), c.width) << what;
        EXPECT_EQ(loaded.GetHeight(), c.height) << what;
        // A plain load does not pad to powers of two, so the original width equals the stored
        // width.
        EXPECT_EQ(loaded.GetOrignalWidth(), c.width) << what;
        EXPECT_EQ(loaded.GetBPP(), c.bpp) << what;
        // The pitch is exactly width times bytes per pixel, with no row alignment; for 5x3x3 that
        // is 15.
        EXPECT_EQ(loaded.GetPitch(), c.width * c.bpp) << what;
        EXPECT_EQ(Bytes(loaded), Bytes(*image)) << what;
        // The name stored is the path exactly as passed to Load.
        EXPECT_EQ(loaded.GetFileName(), Path("round.png"));
    }
}

TEST_F(ImageTest, TextureLayoutPadsToPowersOfTwoAndStoresRowsBottomUp)
{
    auto image = MakePattern(100, 60, 4);
    ASSERT_TRUE(image->Save(Path("pic.png").c_str()));

    Image texture;
    // LoadHeader with true reads only the size and switches to texture layout; the pixels arrive
    // later through LoadData.
    ASSERT_TRUE(texture.LoadHeader(Path("pic.png").c_str(), true));
    EXPECT_TRUE(texture.IsTextureLayout());
    // 100 rounds up to 128 and 60 to 64. The original size is kept separately, so the picture can
    // still be found inside the padding.
    EXPECT_EQ(texture.GetWidth(), 128u);
    EXPECT_EQ(texture.GetHeight(), 64u);
    EXPECT_EQ(texture.GetOrignalWidth(), 100u);
    EXPECT_EQ(texture.GetOrignalHeight(), 60u);
    EXPECT_EQ(texture.GetPitch(), 128u * 4);
    // 128 × 64 × 4 = 32768 bytes, allocated for the padded size rather than for 100 × 60.
    EXPECT_EQ(texture.GetDataSize(), 128u * 64 * 4);
    ASSERT_TRUE(texture.LoadData());

    // The picture's first row is the texture's last; the padding (right, and the rows below the picture,
    // now first) is zero.
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 128; ++x)
        {
            // With 64 rows and 60 of picture, rows 0 to 3 are padding. Row y holds picture row 63
            // - y, so texture row 4 shows picture row 59 and row 63 shows picture row 0.
            ColorRGBA expected = y >= 4 && x < 100 ? PatternPixel(x, 63 - y, 4) : ColorRGBA(0, 0, 0, 0);
            ASSERT_EQ(texture.GetPixel(x, y), expected) << x << "," << y;
        }

    // A power of two stays, and its rows still flip.
    auto square = MakePattern(64, 32, 3);
    ASSERT_TRUE(square->Save(Path("square.png").c_str()));
    Image flipped;
    // Both sides are already powers of two, so only the flip applies: texture row 31 holds picture
    // row 0.
    ASSERT_TRUE(flipped.LoadHeader(Path("square.png").c_str(), true) && flipped.LoadData());
    EXPECT_EQ(flipped.GetWidth(), 64u);
    EXPECT_EQ(flipped.GetHeight(), 32u);
    EXPECT_EQ(flipped.GetPixel(3, 31), PatternPixel(3, 0, 3));
}

TEST_F(ImageTest, SixteenBitFormatsAreWidenedWhenSavedAsPng)
{
    struct Case
    {
        unsigned fromBpp;
        unsigned format;
        unsigned loadedFormat;
    };
    // The 16-bit layouts cannot go into a PNG directly, so each is saved as its 8-bit counterpart:
    // 565 as RGB and 4444 as RGBA.
    for (const Case& c : {Case{3, IF_RGB565, IF_RGB}, Case{4, IF_RGBA4444, IF_RGBA}})
    {
        auto image = MakePattern(9, 5, c.fromBpp);
        ASSERT_TRUE(image->Convert(c.format));
        ASSERT_TRUE(image->Save(Path("packed.png").c_str()));
        Image loaded;
        ASSERT_TRUE(loaded.Load(Path("packed.png").c_str()));
        EXPECT_EQ(loaded.GetFormat(), c.loadedFormat);
        for (unsigned y = 0; y < 5; ++y)
            for (unsigned x = 0; x < 9; ++x)
            {
                // Each pixel is compared with the packed source's GetPixel, not with the pattern,
                // because packing has already dropped low bits that saving cannot restore.
                ASSERT_EQ(loaded.GetPixel(x, y), image->GetPixel(x, y)) << c.format << " at " << x << "," << y;
            }
    }
}

TEST_F(ImageTest, SaveReportsFailures)
{
    Image empty;
    // An image with no data cannot be saved.
    EXPECT_FALSE(empty.Save(Path("empty.png").c_str()));
    auto image = MakePattern(4, 4, 4);
    // The extension picks the writer, and .bmp is not one of them, so Save fails and logs the
    // reason.
    EXPECT_FALSE(image->Save(Path("picture.bmp").c_str()));
    EXPECT_TRUE(Logged("neither a PNG nor a cooked image"));
    // A folder where the file should go.
    fs::create_directories(Path("taken.png"));
    // A directory with the target's name makes the PNG writer's open fail, which is logged with
    // the path.
    EXPECT_FALSE(image->Save(Path("taken.png").c_str()));
    EXPECT_TRUE(Logged("PNG: File error: " + Path("taken.png")));
}

// ---------------------------------------------------------------------------------------------------
// Cooked images

TEST_F(ImageTest, CookedImageRoundTripKeepsEveryField)
{
    struct Case
    {
        const char* name;
        unsigned bpp;
        // IF_Count serves as a marker meaning no conversion.
        unsigned convertTo; // IF_Count: none
        // 99 skips GenerateMipMaps entirely; any other value is passed to it as the level limit.
        unsigned mipLevels; // 0: no chain
    };
    const Case cases[] = {
        {"rgba with a full chain", 4, IF_Count, 0},
        {"rgb 565 with three levels", 3, IF_RGB565, 3},
        {"gray without a chain", 1, IF_Count, 99},
        {"rgba 4444 with one level", 4, IF_RGBA4444, 1},
    };
    for (const Case& c : cases)
    {
        auto image = MakePattern(40, 24, c.bpp);
        // 40 x 24 becomes 64 x 32 here, so the loaded sizes below must be 64 x 32 with 40 x 24 as
        // the original.
        ASSERT_TRUE(image->MakePowOf2(false, false));
        ASSERT_TRUE(image->FlipVertical());
        if (c.mipLevels != 99)
        {
            ASSERT_TRUE(image->GenerateMipMaps(c.mipLevels)) << c.name;
        }
        // The conversion comes after the mip chain, so the packed formats must be saved with every
        // level converted.
        if (c.convertTo != IF_Count)
        {
            ASSERT_TRUE(image->Convert(c.convertTo)) << c.name;
        }
        ASSERT_TRUE(image->Save(Path("cooked.ilz").c_str())) << c.name;

        Image loaded;
        ASSERT_TRUE(loaded.Load(Path("cooked.ilz").c_str())) << c.name;
        // The format, BPP and mip count come from the saved image itself, since they differ per
        // case after conversion.
        EXPECT_EQ(loaded.GetFormat(), image->GetFormat()) << c.name;
        EXPECT_EQ(loaded.GetWidth(), 64u) << c.name;
        EXPECT_EQ(loaded.GetHeight(), 32u) << c.name;
        EXPECT_EQ(loaded.GetOrignalWidth(), 40u) << c.name;
        EXPECT_EQ(loaded.GetOrignalHeight(), 24u) << c.name;
        EXPECT_EQ(loaded.GetBPP(), image->GetBPP()) << c.name;
        EXPECT_EQ(loaded.GetMipMapCount(), image->GetMipMapCount()) << c.name;
        // A byte-exact match covers every mip level, because Bytes copies the whole buffer.
        EXPECT_EQ(Bytes(loaded), Bytes(*image)) << c.name;
        EXPECT_TRUE(loaded.OwnsData()) << "a loose file is read into memory";
    }
}

TEST_F(ImageTest, CookedFileLayoutIsLittleEndianWithoutPadding)
{
    auto image = MakePattern(3, 2, 4);
    // The canvas grows from 3 x 2 to 4 x 2 without resampling, so the stored and original widths
    // differ and both must appear in the file.
    ASSERT_TRUE(image->EnlargeCanvas(4, 2, false));
    ASSERT_TRUE(image->Save(Path("layout.ilz").c_str()));
    std::string bytes = ReadBytes(Path("layout.ilz"));
    std::string data(reinterpret_cast<const char*>(image->GetData()), image->GetDataSize());
    // 32 equals 4 × 2 × 4, the byte count of the enlarged RGBA data. CookedBytes builds the
    // expected file from these values, and equality shows the header carries no padding bytes.
    EXPECT_EQ(bytes, CookedBytes(IF_RGBA, 4, 2, 3, 2, 4, 0, 32, data));
}

// ---------------------------------------------------------------------------------------------------
// Conversions

TEST_F(ImageTest, FormatConversions)
{
    const ColorRGBA pixel(200, 100, 50, 120);
    struct Case
    {
        const char* name;
        unsigned bpp;
        bool (*convert)(Image&);
        bool succeeds;
        unsigned format, resultBpp;
        ColorRGBA expected; // GetPixel after the conversion
    };
    // The expected colours follow from the kept bits. 565 keeps 200 >> 3 = 25 and reads back 25 <<
    // 3 | 25 >> 2 = 206, and likewise gives 101 and 49. 4444 keeps the top nibble times 17, so 200
    // gives 204, 100 gives 102, 50 gives 51 and 120 gives 119.
    const Case cases[] = {
        {"RGBA drops alpha", 4, [](Image& i) { return i.Convert(IF_RGB); }, true, IF_RGB, 3, {200, 100, 50, 255}},
        {"RGB to 565", 3, [](Image& i) { return i.Convert(IF_RGB565); }, true, IF_RGB565, 2, {206, 101, 49, 255}},
        {"RGBA to 565 refused", 4, [](Image& i) { return i.ConvertTo565(); }, false, IF_RGBA, 4, {200, 100, 50, 120}},
        {"RGBA to 4444", 4, [](Image& i) { return i.Convert(IF_RGBA4444); }, true, IF_RGBA4444, 2, {204, 102, 51, 119}},
        {"RGB to 4444 is opaque", 3, [](Image& i) { return i.ConvertTo4444(); }, true, IF_RGBA4444, 2, {204, 102, 51, 255}},
        // (306 * 200 + 601 * 100 + 117 * 50) >> 10 = 124
        {"RGBA to gray keeps alpha", 4, [](Image& i) { return i.ConvertToGrayScale(); }, true, IF_RGBA, 4, {124, 124, 124, 120}},
        {"RGB to gray", 3, [](Image& i) { return i.ConvertToGrayScale(); }, true, IF_RGB, 3, {124, 124, 124, 255}},
        // Nibbles 12, 6, 3: (306 * 12 + 601 * 6 + 117 * 3) >> 10 = 7
        {"4444 to gray on nibbles", 4, [](Image& i) { return i.ConvertTo4444() && i.ConvertToGrayScale(); }, true,
         IF_RGBA4444, 2, {119, 119, 119, 119}},
        {"565 has no gray", 3, [](Image& i) { return i.ConvertTo565() && i.ConvertToGrayScale(); }, false, IF_RGB565, 2,
         {206, 101, 49, 255}},
        {"no compressed formats here", 4, [](Image& i) { return i.ConvertToPVRTC(IF_PVRTC4RGBA); }, false, IF_RGBA, 4,
         {200, 100, 50, 120}},
        {"other codes do nothing", 4, [](Image& i) { return i.Convert(IF_PVRTC4RGBA); }, true, IF_RGBA, 4,
         {200, 100, 50, 120}},
    };
    for (const Case& c : cases)
    {
        Image image;
        // An 8 x 4 image with a four-level chain: 8x4, 4x2, 2x1 and 1x1, which is 32 + 8 + 2 + 1 =
        // 43 pixels in total.
        ASSERT_TRUE(image.Create(8, 4, c.bpp));
        image.Clear(Color(pixel));
        // The chain is built before conversion, so each case also shows whether every level goes
        // through the conversion.
        ASSERT_TRUE(image.GenerateMipMaps(0));
        ASSERT_EQ(image.GetNumLevels(), 4u);
        // Failing conversions must leave the format, size and pixels as they were, which is why
        // the refused cases expect the original values.
        EXPECT_EQ(c.convert(image), c.succeeds) << c.name;
        EXPECT_EQ(image.GetFormat(), c.format) << c.name;
        EXPECT_EQ(image.GetBPP(), c.resultBpp) << c.name;
        EXPECT_EQ(image.GetPitch(), 8 * c.resultBpp) << c.name;
        EXPECT_EQ(image.GetNumLevels(), 4u) << c.name << ": the chain stays";
        // The total shrinks or grows with the new BPP across all 43 pixels; for 565 that is 43 × 2
        // = 86 bytes.
        EXPECT_EQ(image.GetDataSize(), (32u + 8 + 2 + 1) * c.resultBpp) << c.name;
        EXPECT_EQ(image.GetPixel(5, 3), c.expected) << c.name;
        // The last level went through the conversion too.
        const unsigned char* last = image.GetDataForMipMap(3);
        ASSERT_NE(last, nullptr);
        // The picture is uniform, so the first pixel of the last level must equal the first pixel
        // of level 0 byte for byte, whatever the format.
        EXPECT_EQ(std::memcmp(last, image.GetData(), c.resultBpp), 0) << c.name;
    }
}

TEST_F(ImageTest, AlphaRemovalRefusesTranslucentPixelsUnlessForced)
{
    auto image = MakeSolid(6, 6, {10, 20, 30, 255});
    image->SetPixel(4, 1, {1, 2, 3, 249});
    std::vector<unsigned char> before = Bytes(*image);
    // Alpha 249 counts as translucent, so the call refuses and leaves the format and every byte
    // unchanged.
    EXPECT_FALSE(image->RemoveAlphaChannel(false));
    EXPECT_EQ(image->GetFormat(), IF_RGBA);
    EXPECT_EQ(Bytes(*image), before);

    image->SetPixel(4, 1, {1, 2, 3, 250});
    // At 250 the pixel counts as opaque enough, so the alpha channel is dropped and reads back as
    // 255.
    EXPECT_TRUE(image->RemoveAlphaChannel(false));
    EXPECT_EQ(image->GetFormat(), IF_RGB);
    EXPECT_EQ(image->GetPixel(4, 1), ColorRGBA(1, 2, 3, 255));

    auto forced = MakeSolid(2, 2, {10, 20, 30, 0});
    EXPECT_TRUE(forced->RemoveAlphaChannel(true));
    // Forcing drops alpha even where it is 0: 2 × 2 × 3 = 12 bytes remain.
    EXPECT_EQ(forced->GetDataSize(), 12u);
    // The image is already RGB, so a second removal fails.
    EXPECT_FALSE(forced->RemoveAlphaChannel(true)) << "nothing left to remove";
}

TEST_F(ImageTest, PremultipliedAndCleanedAlpha)
{
    Image image;
    ASSERT_TRUE(image.Create(3, 1, 4));
    image.SetPixel(0, 0, {200, 100, 255, 128});
    image.SetPixel(1, 0, {200, 100, 255, 0});
    image.SetPixel(2, 0, {200, 100, 255, 255});
    // The clone keeps the unpremultiplied pixels for the zero-alpha cleaning checks below.
    std::unique_ptr<Image> copy(image.Clone());

    ASSERT_TRUE(image.PremultipleAlpha());
    // 200 × 128 / 255 is about 100.4 and 100 × 128 / 255 is about 50.2, both cut down. 255 × 128 /
    // 255 is exactly 128.
    EXPECT_EQ(image.GetPixel(0, 0), ColorRGBA(100, 50, 128, 128)); // truncated
    EXPECT_EQ(image.GetPixel(1, 0), ColorRGBA(0, 0, 0, 0));
    EXPECT_EQ(image.GetPixel(2, 0), ColorRGBA(200, 100, 255, 255));

    // Only pixels whose alpha is 0 are touched: the half-transparent pixel keeps its colour and
    // the zero-alpha one turns black.
    ASSERT_TRUE(copy->CleanZeroAlphaPixelsToBlack());
    EXPECT_EQ(copy->GetPixel(0, 0), ColorRGBA(200, 100, 255, 128));
    EXPECT_EQ(copy->GetPixel(1, 0), ColorRGBA(0, 0, 0, 0));

    auto rgb = MakePattern(2, 2, 3);
    // Without an alpha channel there is nothing to multiply by, so premultiplying fails.
    EXPECT_FALSE(rgb->PremultipleAlpha());
}

// ---------------------------------------------------------------------------------------------------
// Canvas

TEST_F(ImageTest, UsedRectangle)
{
    auto image = MakeSolid(10, 8, {9, 9, 9, 0});
    // Every pixel has alpha 0, below a threshold of 1, so the rectangle is empty.
    EXPECT_TRUE(image->GetUsedRect(1).IsEmpty()) << "nothing qualifies";
    image->SetPixel(2, 3, {0, 0, 0, 40});
    image->SetPixel(6, 5, {0, 0, 0, 200});
    // Alphas 40 and 200 both reach 1, so the box runs from (2,3) to (6,5) inclusive, which is 5
    // wide and 3 high.
    EXPECT_EQ(image->GetUsedRect(1), IRect(2, 3, 5, 3));
    // Only the alpha-200 pixel reaches 100, so the box shrinks to that single pixel.
    EXPECT_EQ(image->GetUsedRect(100), IRect(6, 5, 1, 1));
    auto opaque = MakePattern(10, 8, 3);
    // Without alpha every pixel counts as opaque and meets even 255.
    EXPECT_EQ(opaque->GetUsedRect(255), IRect(0, 0, 10, 8));
}

TEST_F(ImageTest, RotationsCropsAndCopies)
{
    // 3 x 2, labelled by pixel: a b c / d e f
    auto image = MakePattern(3, 2, 3);
    // Pattern colours are a function of position, so a source coordinate identifies a pixel after
    // any move.
    auto at = [](unsigned x, unsigned y) { return PatternPixel(x, y, 3); };

    std::unique_ptr<Image> left(image->Clone());
    // Passing true makes the rotated size the new original size, so the original width becomes 2.
    ASSERT_TRUE(left->RotateLeft(true));
    ASSERT_EQ(left->GetWidth(), 2u);
    ASSERT_EQ(left->GetHeight(), 3u);
    EXPECT_EQ(left->GetOrignalWidth(), 2u);
    // c f / b e / a d
    EXPECT_EQ(left->GetPixel(0, 0), at(2, 0));
    EXPECT_EQ(left->GetPixel(1, 0), at(2, 1));
    EXPECT_EQ(left->GetPixel(0, 2), at(0, 0));

    std::unique_ptr<Image> right(image->Clone());
    ASSERT_TRUE(right->RotateRight(false));
    // With false the original width stays at the pre-rotation 3 even though the stored width is
    // now 2.
    EXPECT_EQ(right->GetOrignalWidth(), 3u) << "the original size stays when asked";
    // d a / e b / f c
    EXPECT_EQ(right->GetPixel(0, 0), at(0, 1));
    EXPECT_EQ(right->GetPixel(1, 0), at(0, 0));
    EXPECT_EQ(right->GetPixel(1, 2), at(2, 0));
    ASSERT_TRUE(right->RotateLeft(false));
    // A right turn followed by a left turn must restore the exact bytes.
    EXPECT_EQ(Bytes(*right), Bytes(*image)) << "a turn and back";

    std::unique_ptr<Image> cropped(image->Clone());
    // The rectangle is clipped to the image: x runs from 1 to 2 and y from 0 to 0, leaving 2 x 1.
    ASSERT_TRUE(cropped->Crop(IRect(1, -5, 10, 6)));
    EXPECT_EQ(cropped->GetWidth(), 2u);
    EXPECT_EQ(cropped->GetHeight(), 1u);
    EXPECT_EQ(cropped->GetPixel(0, 0), at(1, 0));
    // A rectangle wholly outside the now 2 x 1 image leaves nothing to keep, so Crop fails.
    EXPECT_FALSE(cropped->Crop(IRect(5, 5, 2, 2)));

    // Copies are clipped on both sides.
    Image canvas;
    ASSERT_TRUE(canvas.Create(4, 4, 3));
    // Placed at x = -1, the first source column falls off the left edge. Placed at y = 3, the
    // second source row falls off the bottom of the 4-high canvas.
    ASSERT_TRUE(canvas.CopyRect(-1, 3, *image, IRect(0, 0, 3, 2)));
    EXPECT_EQ(canvas.GetPixel(0, 3), at(1, 0));
    EXPECT_EQ(canvas.GetPixel(1, 3), at(2, 0));
    // Only two columns landed on row 3, so column 2 keeps the zeroed colour from Create, read back
    // with alpha 255 as RGB.
    EXPECT_EQ(canvas.GetPixel(2, 3), ColorRGBA(0, 0, 0, 255));
    // At x = 2 only source columns 0 and 1 fit, so canvas (3,1) receives source (1,1).
    ASSERT_TRUE(canvas.Blit(2, 0, *image));
    EXPECT_EQ(canvas.GetPixel(3, 1), at(1, 1));
    // Onto itself, overlapping.
    ASSERT_TRUE(canvas.CopyRect(0, 0, canvas, IRect(2, 0, 2, 2)));
    EXPECT_EQ(canvas.GetPixel(0, 0), at(0, 0));
    EXPECT_EQ(canvas.GetPixel(1, 1), at(1, 1));
    auto rgba = MakePattern(2, 2, 4);
    // CopyRect and Blit copy raw bytes, so an RGBA source on an RGB canvas is refused.
    EXPECT_FALSE(canvas.Blit(0, 0, *rgba)) << "formats must match";
}

TEST_F(ImageTest, CanvasGrowsToPowersOfTwo)
{
    struct Case
    {
        unsigned width, height;
        bool square, bottom;
        unsigned expectedWidth, expectedHeight;
    };
    // square makes both sides the larger power of two, for example 100 x 60 to 128 x 128. bottom
    // puts the picture at the bottom and the padding above it, as with 1 x 5 in 8 x 8, which
    // starts at row 3.
    const Case cases[] = {
        {100, 60, false, false, 128, 64}, {100, 60, true, false, 128, 128}, {64, 64, false, false, 64, 64},
        {3, 1, false, true, 4, 1},        {1, 5, true, true, 8, 8},
    };
    for (const Case& c : cases)
    {
        auto image = MakePattern(c.width, c.height, 4);
        ASSERT_TRUE(image->MakePowOf2(c.square, c.bottom));
        ASSERT_EQ(image->GetWidth(), c.expectedWidth);
        ASSERT_EQ(image->GetHeight(), c.expectedHeight);
        EXPECT_EQ(image->GetOrignalWidth(), c.width);
        // With bottom set the picture starts expectedHeight - height rows down; otherwise it
        // starts at row 0.
        unsigned top = c.bottom ? c.expectedHeight - c.height : 0;
        EXPECT_EQ(image->GetPixel(0, top), PatternPixel(0, 0, 4));
        EXPECT_EQ(image->GetPixel(c.width - 1, top + c.height - 1), PatternPixel(c.width - 1, c.height - 1, 4));
        if (c.expectedWidth > c.width)
        {
            EXPECT_EQ(image->GetPixel(c.width, top), ColorRGBA(0, 0, 0, 0));
        }
        if (c.expectedHeight > c.height)
        {
            // The padding row to check is row 0 when the picture sits at the bottom, and the first
            // row past the picture otherwise.
            EXPECT_EQ(image->GetPixel(0, c.bottom ? 0 : c.height), ColorRGBA(0, 0, 0, 0));
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Resampling and mip maps

TEST_F(ImageTest, MipChainsHalveDownToOnePixel)
{
    struct Case
    {
        unsigned width, height, maxLevels;
        std::vector<std::pair<unsigned, unsigned>> sizes;
    };
    // Each level halves both sides, rounding down but never below 1. 5 x 3 therefore goes to 2 x 1
    // and then 1 x 1. A limit of 0 builds the full chain, and a limit of n keeps n levels.
    const Case cases[] = {
        {256, 64, 0, {{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}}},
        {8, 8, 0, {{8, 8}, {4, 4}, {2, 2}, {1, 1}}},
        {8, 8, 2, {{8, 8}, {4, 4}}},
        {8, 8, 1, {{8, 8}}},
        {5, 3, 0, {{5, 3}, {2, 1}, {1, 1}}},
        {1, 1, 0, {{1, 1}}},
    };
    for (const Case& c : cases)
    {
        auto image = MakePattern(c.width, c.height, 4);
        ASSERT_TRUE(image->GenerateMipMaps(c.maxLevels));
        ASSERT_EQ(image->GetMipMapCount(), c.sizes.size()) << c.width << "x" << c.height;
        unsigned total = 0;
        for (unsigned level = 0; level < c.sizes.size(); ++level)
        {
            EXPECT_EQ(image->GetMipMapWidth(level), c.sizes[level].first);
            EXPECT_EQ(image->GetMipMapHeight(level), c.sizes[level].second);
            EXPECT_EQ(image->GetDataSizeForMipMap(level), c.sizes[level].first * c.sizes[level].second * 4);
            // Levels lie one after another in one buffer, so each level starts where the previous
            // level's bytes end.
            EXPECT_EQ(image->GetDataForMipMap(level), image->GetData() + total);
            total += image->GetDataSizeForMipMap(level);
        }
        EXPECT_EQ(image->GetDataSize(), total);
        // One past the last level gives a null pointer and a size of 0, not an error.
        EXPECT_EQ(image->GetDataForMipMap(unsigned(c.sizes.size())), nullptr);
        EXPECT_EQ(image->GetDataSizeForMipMap(unsigned(c.sizes.size())), 0u);
    }
    auto gray = MakePattern(4, 4, 1);
    // Mip generation accepts only 3- and 4-byte layouts, so a 1-byte image fails.
    EXPECT_FALSE(gray->GenerateMipMaps(0)) << "RGB and RGBA only";

    // A box-filtered level is the average of each 2 x 2 block.
    Image::s_ResampleFilter = RSF_Box;
    // A 2 x 2 checker of black and one colour averages to half that colour: (0 + 200 + 200 + 0) /
    // 4 = 100, and likewise 50 and 20.
    Image checker;
    ASSERT_TRUE(checker.Create(2, 2, 3));
    checker.SetPixel(0, 0, {0, 0, 0, 255});
    checker.SetPixel(1, 0, {200, 100, 40, 255});
    checker.SetPixel(0, 1, {200, 100, 40, 255});
    checker.SetPixel(1, 1, {0, 0, 0, 255});
    ASSERT_TRUE(checker.GenerateMipMaps(0));
    const unsigned char* last = checker.GetDataForMipMap(1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last[0], 100);
    EXPECT_EQ(last[1], 50);
    EXPECT_EQ(last[2], 20);
}

TEST_F(ImageTest, EveryFilterKeepsAUniformPictureUniform)
{
    const ColorRGBA color(37, 150, 222, 90);
    struct Size
    {
        unsigned width, height;
    };
    for (unsigned filter = 0; filter < RSF_Count; ++filter)
        for (Size size : {Size{13, 5}, Size{40, 33}, Size{1, 1}, Size{3, 70}})
        {
            // The filter is a static setting, so it is set inside the loop for each resize and is
            // still in force for later tests.
            Image::s_ResampleFilter = filter;
            auto image = MakeSolid(20, 10, color);
            // Shrinking, growing, going to 1 x 1 and very thin shapes all cover different edges of
            // the filter kernels.
            ASSERT_TRUE(image->Resize(size.width, size.height));
            ASSERT_EQ(image->GetWidth(), size.width);
            ASSERT_EQ(image->GetHeight(), size.height);
            // A uniform input comes back unchanged only if each output pixel's weights add up to
            // one after rounding, at every edge.
            for (unsigned y = 0; y < size.height; ++y)
                for (unsigned x = 0; x < size.width; ++x)
                    ASSERT_EQ(image->GetPixel(x, y), color) << "filter " << filter << " to " << size.width << "x"
                                                            << size.height;
        }
}

TEST_F(ImageTest, ResamplingStaysInsideItsRectangles)
{
    Image::s_ResampleFilter = RSF_Triangle;
    auto target = MakeSolid(10, 10, {1, 2, 3, 4});
    // Left half black, right half white: the result rises from left to right.
    Image source;
    ASSERT_TRUE(source.Create(8, 2, 4));
    for (unsigned x = 0; x < 8; ++x)
        for (unsigned y = 0; y < 2; ++y)
            source.SetPixel(x, y, x < 4 ? ColorRGBA(0, 0, 0, 255) : ColorRGBA(255, 255, 255, 255));
    // The target corners are (2,3) and (8,5), with the far edges excluded. The checks below leave
    // columns 8 and 9 and rows 5 onward untouched.
    ASSERT_TRUE(Image::Resample(*target, 2, 3, 8, 5, source, 0, 0, 8, 2));
    for (unsigned y = 0; y < 10; ++y)
        for (unsigned x = 0; x < 10; ++x)
            if (x < 2 || x >= 8 || y < 3 || y >= 5)
            {
                ASSERT_EQ(target->GetPixel(x, y), ColorRGBA(1, 2, 3, 4)) << x << "," << y;
            }
    // The leftmost target column samples only the black half and the rightmost only the white
    // half, so the ends stay pure under the triangle filter.
    EXPECT_EQ(target->GetPixel(2, 3).r, 0);
    EXPECT_EQ(target->GetPixel(7, 4).r, 255);
    // Across the boundary values may blend but must never fall from left to right.
    for (unsigned x = 3; x < 8; ++x)
    {
        EXPECT_GE(target->GetPixel(x, 3).r, target->GetPixel(x - 1, 3).r);
    }

    auto rgb = MakePattern(4, 4, 3);
    // An RGB source cannot be resampled into an RGBA target.
    EXPECT_FALSE(Image::Resample(*target, 0, 0, 4, 4, *rgb, 0, 0, 4, 4)) << "layouts must match";
    ASSERT_TRUE(rgb->ConvertTo565());
    // After packing to 565 resizing is refused, since the filters work on whole 8-bit channels.
    EXPECT_FALSE(rgb->Resize(2, 2)) << "packed formats do not resample";
    // A zero-sized target is refused.
    EXPECT_FALSE(target->Resize(0, 3));
}

TEST_F(ImageTest, CreateClearCloneAndPixels)
{
    Image image;
    EXPECT_TRUE(image.IsEmpty());
    // No format has exactly 2 bytes per pixel, so Create refuses 2.
    EXPECT_FALSE(image.Create(4, 4, 2)) << "2 bytes per pixel have no format of their own";
    // Any side above Image::MaxSize is refused.
    EXPECT_FALSE(image.Create(Image::MaxSize + 1, 1, 4));
    ASSERT_TRUE(image.Create(3, 2, 1));
    EXPECT_EQ(image.GetFormat(), IF_SingleChannel);
    image.Clear(Color(0.0f, 0.0f, 0.0f, 0.5f));
    // 0.5 × 255 = 127.5, which becomes 128.
    EXPECT_EQ(image.GetPixel(2, 1).a, 128);

    ASSERT_TRUE(image.Create(3, 2, 3));
    EXPECT_EQ(image.GetFormat(), IF_RGB);
    // Calling Create again on a live image replaces its contents; the same object becomes RGB.
    image.Clear(Color(1.0f, 0.5f, 0.0f));
    EXPECT_EQ(image.GetPixel(2, 1), ColorRGBA(255, 128, 0, 255));
    unsigned char raw[3] = {7, 8, 9};
    image.PutPixel(1, 1, raw);
    // Six bytes hold one 3-byte pixel for each of the 2 rows, so bytes 3 to 5 are row 1, where
    // PutPixel wrote 7, 8 and 9.
    unsigned char column[6];
    ASSERT_TRUE(image.GetColumn(1, column));
    EXPECT_EQ(column[3], 7);
    EXPECT_EQ(column[5], 9);
    // Nine bytes hold a row of three RGB pixels, so byte 3 starts pixel 1.
    unsigned char row[9];
    ASSERT_TRUE(image.GetRow(1, row));
    EXPECT_EQ(row[3], 7);
    // Row 2 is past the last row, so GetRow fails and Scanline returns null.
    EXPECT_FALSE(image.GetRow(2, row));
    EXPECT_EQ(image.Scanline(2), nullptr);

    std::unique_ptr<Image> clone(image.Clone());
    EXPECT_EQ(Bytes(*clone), Bytes(image));
    // The clone owns a separate buffer, so clearing the source below leaves the clone's pixels
    // intact.
    EXPECT_NE(clone->GetData(), image.GetData());
    image.Clear();
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(image.GetWidth(), 0u);
    EXPECT_EQ(clone->GetPixel(1, 1), ColorRGBA(7, 8, 9, 255));
}
