// What the driver draws: blend modes, texture formats and mip levels, render targets and screen copies,
// read back from the offscreen context.
#include "RenderTestSupport.h"

#include "resources/Image.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"

#include <algorithm>
#include <cmath>

using namespace RenderTest;

namespace
{
constexpr int Tolerance = 3; // bytes: rounding in the texture, the combiner and the blender

// Colour as floats in 0..1 per channel. Alpha takes part in the expected-value arithmetic, but
// ExpectPixel never compares it because the read-back RGB has no alpha channel.
struct Vec
{
    float r, g, b, a;
};

// Saturates to 0..1 the way the fixed-function stages do. For example, 4 x 0.5 x 0.8 = 1.6 becomes
// 1.
float Clamp(float v) { return std::min(1.0f, std::max(0.0f, v)); }

class GfxPixelTest : public GfxFixture
{
protected:
    // Turns the expected colour into bytes by clamping, scaling and rounding (0.2 -> lround(51.0)
    // = 51). It then checks red, green and blue separately within Tolerance, so one failing
    // channel is reported with the whole read-back colour.
    void ExpectPixel(int x, int y, const Vec& expected, const std::string& what)
    {
        const RGB got = ReadPixel(x, y);
        const int r = int(std::lround(Clamp(expected.r) * 255)), g = int(std::lround(Clamp(expected.g) * 255)),
                  b = int(std::lround(Clamp(expected.b) * 255));
        EXPECT_NEAR(got.r, r, Tolerance) << what << ": got " << Describe(got);
        EXPECT_NEAR(got.g, g, Tolerance) << what << ": got " << Describe(got);
        EXPECT_NEAR(got.b, b, Tolerance) << what << ": got " << Describe(got);
    }
    // Alpha is forced to 1, so the destination is opaque whatever c.a holds.
    void ClearTo(const Vec& c) { m_Driver->Clear(Gfx::ColorBufferBit, Color(c.r, c.g, c.b, 1.0f)); }
};

// Used with FromBytes, this snaps a float colour to the byte value the driver actually passes on,
// so expectations are computed from the same quantised inputs.
ColorRGBA ToBytes(const Vec& c) { return Color(c.r, c.g, c.b, c.a).ToRGBA(); }
Vec FromBytes(const ColorRGBA& c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }
}

// Each mode's result from its blend equation: source S from texture T, vertex colour C and constant
// colour K, then S x source factor + D x destination factor.
TEST_F(GfxPixelTest, EveryBlendModeDrawsItsEquation)
{
    // The cleared destination colour; every case starts from it.
    const Vec D = {0.2f, 0.4f, 0.6f, 1.0f};
    // Byte-exact inputs so that the expectation uses what GL sees.
    const Vec T = FromBytes(ToBytes({0.8f, 0.6f, 0.4f, 0.5f}));
    const Vec C = FromBytes(ToBytes({0.5f, 1.0f, 0.25f, 0.75f}));
    const Vec K = FromBytes(ToBytes({0.5f, 0.25f, 1.0f, 1.0f}));
    // Per-channel product, as the modulate stage computes it. scale stands for the combiner's x2
    // and x4 scaling and is clamped after multiplying, while alpha is only multiplied. For
    // example, red 0.5 x 0.8 x 4 = 1.6 is clamped to 1.
    auto mul = [](const Vec& a, const Vec& b, float scale = 1.0f) {
        return Vec{Clamp(a.r * b.r * scale), Clamp(a.g * b.g * scale), Clamp(a.b * b.b * scale), a.a * b.a};
    };
    // Applies S x srcFactor + D x dstFactor per colour channel, with each factor taking the source
    // and a channel index. The sum is not clamped here: ExpectPixel clamps it. For BM_Add, red is
    // 0.4 + 0.2 = 0.6.
    auto blend = [&](const Vec& s, auto srcFactor, auto dstFactor) {
        auto channel = [&](float sc, float dc, int i) { return sc * srcFactor(s, i) + dc * dstFactor(s, i); };
        return Vec{channel(s.r, D.r, 0), channel(s.g, D.g, 1), channel(s.b, D.b, 2), 1.0f};
    };
    // Maps the channel index 0, 1, 2 to D's red, green, blue, for the destination-colour factors.
    auto dstChannel = [&](int i) { return i == 0 ? D.r : i == 1 ? D.g : D.b; };
    auto one = [](const Vec&, int) { return 1.0f; };
    auto zero = [](const Vec&, int) { return 0.0f; };
    auto srcAlpha = [](const Vec& s, int) { return s.a; };
    auto oneMinusSrcAlpha = [](const Vec& s, int) { return 1.0f - s.a; };
    auto dstColor = [&](const Vec&, int i) { return dstChannel(i); };
    auto oneMinusDstColor = [&](const Vec&, int i) { return 1.0f - dstChannel(i); };

    // Texture times vertex colour, the modulate environment's output.
    const Vec modulated = mul(T, C);
    // Mixes from texture to vertex colour by the vertex alpha. With C.a about 0.75, red is 0.5 x
    // 0.75 + 0.8 x 0.25, about 0.575.
    const Vec tint = {C.r * C.a + T.r * (1 - C.a), C.g * C.a + T.g * (1 - C.a), C.b * C.a + T.b * (1 - C.a), T.a};
    // The vertex colour with alpha from texture alpha times vertex alpha, so the texture only
    // shapes the coverage.
    const Vec solid = {C.r, C.g, C.b, T.a * C.a};
    // Constant colour times texture, with its alpha then replaced by T.a x C.a.
    Vec constantTimesTexture = mul(K, T);
    constantTimesTexture.a = T.a * C.a;
    struct Case
    {
        unsigned mode;
        Vec expected;
    };
    const Case cases[] = {
        {BM_Disabled, {T.r, T.g, T.b, 1}},
        {BM_Alpha, blend(modulated, srcAlpha, oneMinusSrcAlpha)},
        {BM_Add, blend(modulated, one, one)},
        {BM_AddWithAlpha, blend(modulated, srcAlpha, one)},
        {BM_Lighten, blend(modulated, dstColor, one)},
        {BM_LightenX2, blend(mul(K, T, 2.0f), dstColor, one)},
        {BM_LightenX4, blend(mul(K, T, 4.0f), dstColor, one)},
        {BM_AlphaTest, {T.r, T.g, T.b, 1}},
        {BM_SolidColor, blend(solid, srcAlpha, oneMinusSrcAlpha)},
        {BM_Tint, blend(tint, srcAlpha, oneMinusSrcAlpha)},
        {BM_Water, blend(modulated, oneMinusDstColor, one)},
        {BM_AlphaPremultiplied, blend(modulated, one, oneMinusSrcAlpha)},
        {BM_Shadow, blend(modulated, dstColor, zero)},
        // Keeps the factors of the mode before (BM_Add here).
        {BM_Colored, blend(constantTimesTexture, one, one)},
    };
    // One texture of colour T is shared by every case.
    CTexture* texture = MakeTexture(4, 4, ToBytes(T));
    for (const Case& c : cases)
    {
        // Clearing before each case keeps results from piling up across modes.
        ClearTo(D);
        // BM_Colored keeps the factors already set, so BM_Add is set first to make the expected
        // blend(..., one, one) hold rather than whatever the previous case left.
        if (c.mode == BM_Colored)
            m_Driver->SetBlendingMode(BM_Add);
        m_Driver->SetBlendingMode((unsigned char)c.mode);
        m_Driver->TextureUnit_SetTexture(0, texture);
        m_Driver->TextureUnit_SetEnvColor(0, Color(K.r, K.g, K.b, K.a));
        m_Driver->SetColor(Color(C.r, C.g, C.b, C.a));
        DrawQuad(8, 8, 40, 40);
        // (20, 20) lies inside the quad; (50, 50) lies outside it, where D must stay untouched.
        ExpectPixel(20, 20, c.expected, "mode " + std::to_string(c.mode));
        ExpectPixel(50, 50, D, "outside the quad, mode " + std::to_string(c.mode));
        // Returns the driver to its neutral state so each case starts from the same state.
        m_Driver->ResetState();
    }
}

TEST_F(GfxPixelTest, AlphaTestDropsClearPixelsAndSolidColorUsesTheConstantInRenderTargets)
{
    const Vec D = {0.2f, 0.4f, 0.6f, 1.0f};
    // Alpha 0 everywhere, so the alpha test rejects every fragment and the background must
    // survive.
    CTexture* clear = MakeTexture(4, 4, {255, 0, 0, 0});
    ClearTo(D);
    m_Driver->SetBlendingMode(BM_AlphaTest);
    m_Driver->TextureUnit_SetTexture(0, clear);
    DrawQuad(8, 8, 40, 40);
    ExpectPixel(20, 20, D, "alpha 0 is discarded");
    m_Driver->ResetState();

    CTexture* shape = MakeTexture(4, 4, {255, 255, 255, 255});
    ClearTo(D);
    // With this flag on, BM_SolidColor takes its colour from the texture unit's constant; the
    // vertex colour set below is red on purpose so the two are told apart.
    m_Driver->SetDrawingToRenderTarget(true);
    m_Driver->SetBlendingMode(BM_SolidColor);
    m_Driver->TextureUnit_SetTexture(0, shape);
    m_Driver->TextureUnit_SetEnvColor(0, Color(0.0f, 1.0f, 0.0f, 1.0f));
    m_Driver->SetColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
    DrawQuad(8, 8, 40, 40);
    ExpectPixel(20, 20, {0, 1, 0, 1}, "the constant colour, not the vertex colour");
    m_Driver->SetDrawingToRenderTarget(false);
    // The mode is set again after the flag changes; the expectations show the flag decides which
    // colour the mode uses.
    m_Driver->SetBlendingMode(BM_SolidColor);
    DrawQuad(8, 8, 40, 40);
    ExpectPixel(20, 20, {1, 0, 0, 1}, "the vertex colour on screen");
}

TEST_F(GfxPixelTest, SpecialCombinersFadeTheSecondUnit)
{
    // A black background makes the drawn colour the whole result.
    const Vec D = {0.0f, 0.0f, 0.0f, 1.0f};
    CTexture* texture = MakeTexture(4, 4, {200, 100, 50, 255});
    struct Case
    {
        unsigned mode;
        unsigned blendMode;
        Vec expected;
    };
    const Case cases[] = {
        // Additive object faded to half: previous x (0.5, 0.5, 0.5).
        {1, BM_Add, {100 / 255.0f, 50 / 255.0f, 25 / 255.0f, 1}},
        // Alpha blended object faded to a quarter through its alpha.
        {2, BM_Alpha, {50 / 255.0f, 25 / 255.0f, 12.5f / 255.0f, 1}},
    };
    for (const Case& c : cases)
    {
        ClearTo(D);
        m_Driver->SetBlendingMode((unsigned char)c.blendMode);
        m_Driver->TextureUnit_SetTexture(0, texture);
        m_Driver->TextureUnit_SetTexture(1, texture);
        // The factor passed matches each case's expectation: combiner 1 halves 200 to 100, and
        // combiner 2 quarters it to 50.
        m_Driver->SetSpecialCombiners(c.mode, c.mode == 1 ? 0.5f : 0.25f);
        m_Driver->SetColor(Color(1, 1, 1, 1));
        DrawQuad(8, 8, 40, 40);
        ExpectPixel(20, 20, c.expected, "special combiner " + std::to_string(c.mode));
        m_Driver->ResetState();
    }
    // 3: the constant colour in the texture's shape.
    ClearTo(D);
    m_Driver->SetBlendingMode(BM_Alpha);
    m_Driver->TextureUnit_SetTexture(0, texture);
    // The texture's alpha is 255, so under BM_Alpha the blue constant fully covers the black
    // background.
    m_Driver->SetSpecialCombiners(3, 0.0f);
    m_Driver->TextureUnit_SetEnvColor(0, Color(0.0f, 0.0f, 1.0f, 1.0f));
    DrawQuad(8, 8, 40, 40);
    ExpectPixel(20, 20, {0, 0, 1, 1}, "special combiner 3");
}

TEST_F(GfxPixelTest, ImageFormatsUploadTheirColours)
{
    const Vec D = {0.0f, 0.0f, 0.0f, 1.0f};
    struct Case
    {
        const char* name;
        unsigned bytesPerPixel;
        unsigned convert; // Image::Convert target, 0 for none
        ColorRGBA pixel;
        Vec expected; // drawn alpha blended with a white vertex colour over black
    };
    // In the 565 and 4444 cases, only full and zero channels are used, since those survive
    // conversion to 4-, 5- or 6-bit channels exactly. The RGBA case shows alpha 128 over black
    // giving 128/255 of white.
    const Case cases[] = {
        {"RGB", 3, 0, {255, 128, 0, 255}, {1, 128 / 255.0f, 0, 1}},
        {"RGBA", 4, 0, {255, 255, 255, 128}, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}},
        {"RGB 565", 3, IF_RGB565, {255, 0, 255, 255}, {1, 0, 1, 1}},
        {"RGBA 4444", 4, IF_RGBA4444, {0, 255, 0, 255}, {0, 1, 0, 1}},
        // One channel arrives as alpha: the vertex colour shows through by that amount.
        {"single channel", 1, 0, {51, 51, 51, 51}, {0.2f, 0.2f, 0.2f, 1}},
    };
    for (const Case& c : cases)
    {
        Image image;
        ASSERT_TRUE(image.Create(4, 4, c.bytesPerPixel)) << c.name;
        for (unsigned y = 0; y < 4; ++y)
            for (unsigned x = 0; x < 4; ++x)
                image.SetPixel(x, y, c.pixel);
        // convert 0 keeps the layout Create made.
        if (c.convert)
        {
            ASSERT_TRUE(image.Convert(c.convert)) << c.name;
        }
        CTexture* texture = CObject::CreateObject<CTexture>();
        m_Textures.push_back(texture);
        ASSERT_TRUE(TextureDevice().Upload(texture, &image)) << c.name;
        // The uploaded texture reports the image's format after any conversion.
        EXPECT_EQ(texture->GetFormat(), image.GetFormat()) << c.name;
        ClearTo(D);
        m_Driver->SetBlendingMode(BM_Alpha);
        m_Driver->TextureUnit_SetTexture(0, texture);
        m_Driver->SetColor(Color(1, 1, 1, 1));
        DrawQuad(8, 8, 40, 40);
        ExpectPixel(20, 20, c.expected, c.name);
        m_Driver->ResetState();
    }
}

TEST_F(GfxPixelTest, SmallScreensStartAtTheSecondMipLevelExceptForFonts)
{
    struct Case
    {
        const char* what;
        unsigned deviceWidth;
        const char* path;
        Vec expected;
    };
    // The device width and the path decide between the red base level and the green smaller
    // levels. A width of 0 stands for the desktop, and the font path keeps level 0 even on a
    // 480-wide device.
    const Case cases[] = {
        {"desktop", 0, "textures/rope.png", {1, 0, 0, 1}},
        {"large device", 1024, "textures/rope.png", {1, 0, 0, 1}},
        {"small device", 480, "textures/rope.png", {0, 1, 0, 1}},
        {"small device, font", 480, "data/fonts/big.png", {1, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        // Level 0 red, the smaller levels green.
        Image image;
        ASSERT_TRUE(image.Create(4, 4, 4));
        image.Clear(Color(1, 0, 0, 1));
        ASSERT_TRUE(image.GenerateMipMaps(0));
        // A 4 x 4 image gives levels of 4 x 4, 2 x 2 and 1 x 1.
        ASSERT_EQ(image.GetNumLevels(), 3u);
        unsigned char* data = image.GetData();
        // GetDataSizeForMipMap(0) serves as the offset where level 1 starts. The loop recolours
        // the 2 x 2 + 1 x 1 = 5 pixels after it (20 bytes) to green, leaving blue at 0.
        for (unsigned i = image.GetDataSizeForMipMap(0); i < image.GetDataSize(); i += 4)
        {
            data[i] = 0;
            data[i + 1] = 255;
        }
        CTexture* texture = CObject::CreateObject<CTexture>();
        m_Textures.push_back(texture);
        texture->SetLoadFlags(CTexture::TLF_MipMaps);
        texture->SetPath(c.path);
        // Set before generation, because the expectations depend on the width at the time the
        // texture is built.
        m_Driver->SetDeviceWidth(c.deviceWidth);
        ASSERT_TRUE(m_Driver->Texture_GenerateFromImage(texture, &image)) << c.what;
        ClearTo({0, 0, 0, 1});
        m_Driver->TextureUnit_SetTexture(0, texture);
        // Magnified: the base level shows.
        DrawQuad(0, 0, 32, 32);
        ExpectPixel(16, 16, c.expected, c.what);
        m_Driver->ResetState();
    }
}

TEST_F(GfxPixelTest, ClampingAndRepeatPerAxis)
{
    // A 2 x 1 texture, left half red and right half green, drawn over twice its coordinate range.
    Image image;
    ASSERT_TRUE(image.Create(2, 1, 4));
    image.SetPixel(0, 0, {255, 0, 0, 255});
    image.SetPixel(1, 0, {0, 255, 0, 255});
    CTexture* texture = CObject::CreateObject<CTexture>();
    m_Textures.push_back(texture);
    ASSERT_TRUE(TextureDevice().Upload(texture, &image));
    // u runs from 0 to 2 across the 64-pixel width, so the texture spans its range twice.
    static const float coords[8] = {0, 0, 2, 0, 0, 1, 2, 1};
    // Shifted by half a pixel so that the checked pixel centres fall on texel centres.
    static const float vertices[12] = {-0.5f, 0, 0, 63.5f, 0, 0, -0.5f, 64, 0, 63.5f, 64, 0};
    for (bool clamp : {false, true})
    {
        m_Driver->Texture_SetClamping(texture, clamp, clamp);
        ClearTo({0, 0, 0, 1});
        m_Driver->TextureUnit_SetTexture(0, texture);
        m_Driver->SetVerticesData(3, Gfx::Float, 0, vertices);
        m_Driver->TextureUnit_SetTexCoordsData(0, 2, Gfx::Float, 0, coords);
        m_Driver->DrawArrays(Gfx::TriangleStrip, 0, 4);
        // u = 1.25 at x = 39: repeat gives the left texel again, clamping the right one.
        ExpectPixel(39, 32, clamp ? Vec{0, 1, 0, 1} : Vec{1, 0, 0, 1}, clamp ? "clamped" : "repeated");
        // u = 56 / 64 x 2 = 1.75 wraps to the right texel's centre at 0.75 and also clamps to the
        // right texel, so both passes expect green.
        ExpectPixel(55, 32, {0, 1, 0, 1}, "u = 1.75");
        m_Driver->ResetState();
    }
}

TEST_F(GfxPixelTest, RenderTargetsDrawIntoTheirTexture)
{
    if (!m_Driver->IsFrameBufferSupported())
        GTEST_SKIP() << "the context has no frame-buffer objects";
    RenderTarget* target = m_Driver->RenderTarget_Create(32, GTF_RGBA);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(target->m_Texture, nullptr);
    m_Textures.push_back(target->m_Texture);
    EXPECT_EQ(target->m_Width, 32.0f);
    EXPECT_EQ(target->m_Height, 32.0f);
    EXPECT_TRUE(target->m_Texture->HasFlag(0x4000));
    EXPECT_EQ(target->m_Texture->GetTextureWidth(), 32u);

    ClearTo({0, 0, 0, 1});
    // The dirty flag is set by hand so the next assertion shows activation clears it.
    target->m_Dirty = true;
    m_Driver->RenderTarget_SetActive(target);
    EXPECT_FALSE(target->m_Dirty);
    float viewport[4] = {};
    m_Driver->GetViewport(viewport);
    // The viewport shrinks to the target's 32-pixel width while the target is active.
    EXPECT_EQ(viewport[2], 32.0f);
    // Left half green over red, in the target's pixels (the projection still spans 64).
    m_Driver->Clear(Gfx::ColorBufferBit, Color(1, 0, 0, 1));
    m_Driver->SetColor(Color(0, 1, 0, 1));
    DrawQuad(0, 0, 32, 64);
    m_Driver->RenderTarget_SetActive(nullptr);
    // The whole-screen viewport is restored before anything is drawn or read on screen.
    m_Driver->SetViewport(0, 0, Size, Size);
    ExpectPixel(10, 10, {0, 0, 0, 1}, "the screen was not drawn to");

    m_Driver->SetColor(Color(1, 1, 1, 1));
    m_Driver->TextureUnit_SetTexture(0, target->m_Texture);
    // The 32-pixel target is stretched across the 64-pixel screen, so x = 10 samples the target's
    // green left half and x = 54 its red right half.
    DrawQuad(0, 0, 64, 64);
    ExpectPixel(10, 32, {0, 1, 0, 1}, "left half of the target");
    ExpectPixel(54, 32, {1, 0, 0, 1}, "right half of the target");
    m_Driver->RenderTarget_Release(target);
}

TEST_F(GfxPixelTest, ScreenCopiesFillTheTopRowsAndAreReused)
{
    ClearTo({0, 0, 0, 1});
    m_Driver->SetColor(Color(1, 1, 0, 1));
    DrawQuad(0, 0, 20, 10);
    // A 20 x 10 copy is expected in a 32 x 16 texture, the next powers of two, while
    // GetWidth/GetHeight keep the copied size.
    CTexture* shot = m_Driver->Texture_CreateFromScreen(0, 0, 20, 10, "Shot");
    ASSERT_NE(shot, nullptr);
    // Created as "Shot" yet found as "shot"; a later call with "shot" must return this same
    // texture.
    EXPECT_EQ(GResourceManager->FindResource("shot"), shot);
    EXPECT_EQ(shot->GetTextureWidth(), 32u);
    EXPECT_EQ(shot->GetTextureHeight(), 16u);
    EXPECT_EQ(shot->GetWidth(), 20u);
    EXPECT_EQ(shot->GetHeight(), 10u);
    // 20 x 10 covers only part of 32 x 16, so texture coordinates other than the full range are
    // kept.
    EXPECT_NE(shot->GetUVs(), nullptr) << "the picture covers part of the texture";

    // Drawn at texture size: the copy sits in the top 10 of the 16 rows.
    ClearTo({0, 0, 1, 1});
    m_Driver->SetColor(Color(1, 1, 1, 1));
    m_Driver->TextureUnit_SetTexture(0, shot);
    DrawQuad(0, 0, 32, 16);
    ExpectPixel(5, 12, {1, 1, 0, 1}, "copied rectangle");
    m_Driver->ResetState();

    // 18 x 12 also fits the 32 x 16 texture, so the existing texture is reused.
    EXPECT_EQ(m_Driver->Texture_CreateFromScreen(0, 0, 18, 12, "shot"), shot) << "same texture size";
    m_Driver->SetScreenTurned(true);
    // Width 40 no longer fits 32, so a new 64-wide texture replaces the old one under the same
    // name.
    CTexture* bigger = m_Driver->Texture_CreateFromScreen(0, 0, 40, 10, "shot");
    ASSERT_NE(bigger, nullptr);
    EXPECT_EQ(GResourceManager->FindResource("shot"), bigger);
    EXPECT_EQ(bigger->GetTextureWidth(), 64u);
    EXPECT_EQ(bigger->GetWidth(), 10u) << "a turned screen exchanges the sizes";
    EXPECT_EQ(bigger->GetHeight(), 40u);
}
