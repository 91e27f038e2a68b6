// The driver's state cache: what reaches GL and what the cache lets through.
#include "RenderTestSupport.h"

#include "render/RenderTables.h"
#include "resources/Image.h"
#include "resources/Texture.h"

#include <functional>

using namespace RenderTest;

namespace
{
class GfxCacheTest : public GfxFixture
{
protected:
    // GL calls issued by `step`.
    template <class Fn>
    unsigned long CallsOf(Fn step)
    {
        const unsigned long before = m_Driver->GetCallCount();
        step();
        return m_Driver->GetCallCount() - before;
    }
};
}

TEST_F(GfxCacheTest, InitializeLogsInstallsTheTextureDeviceAndFindsTheExtensions)
{
    // Initialize runs in the fixture; this checks its log line, the driver installed as the
    // texture device, and the opaque starting state.
    EXPECT_TRUE(Log().Contains("CGfxDriverGL:Initialized"));
    EXPECT_EQ(&TextureDevice(), m_Driver.get());
    EXPECT_TRUE(m_Driver->HasMultitexture()) << "every GL 1.3 context has glActiveTexture";
    EXPECT_FALSE(m_Driver->IsBlending());
    EXPECT_FALSE(m_Driver->IsAlphaTest());
    EXPECT_EQ(m_Driver->GetEnvMode(0), Gfx::Replace) << "initialised with the opaque blend mode";
    // Destroying the driver must detach it from the texture device.
    m_Driver.reset();
    EXPECT_FALSE(TextureDevice().HasDriver()) << "the driver removes itself";
}

TEST_F(GfxCacheTest, TheSameTextureTwiceBindsOnce)
{
    CTexture* a = MakeTexture(2, 2, {255, 0, 0});
    CTexture* b = MakeTexture(2, 2, {0, 255, 0});
    // Starts unit 0 from a known unbound state.
    m_Driver->TextureUnit_SetTexture(0, nullptr);
    EXPECT_GT(CallsOf([&] { m_Driver->TextureUnit_SetTexture(0, a); }), 0u);
    EXPECT_EQ(CallsOf([&] { m_Driver->TextureUnit_SetTexture(0, a); }), 0u);
    // Texturing is already enabled from binding a, so switching to b costs exactly one bind.
    EXPECT_EQ(CallsOf([&] { m_Driver->TextureUnit_SetTexture(0, b); }), 1u) << "only the bind";
    EXPECT_EQ(CallsOf([&] { m_Driver->TextureUnit_SetTexture(0, nullptr); }), 2u) << "unbind and disable";
    EXPECT_EQ(CallsOf([&] { m_Driver->TextureUnit_SetTexture(0, nullptr); }), 0u);
}

TEST_F(GfxCacheTest, IdentityModelViewIsLoadedOnce)
{
    const Matrix moved(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1);
    // A null matrix means identity, which Initialize already loaded. A real matrix is loaded each
    // time because it is not compared; only the identity state is tracked.
    EXPECT_EQ(CallsOf([&] { m_Driver->SetModelViewMatrix(nullptr); }), 0u) << "identity after Initialize";
    EXPECT_EQ(CallsOf([&] { m_Driver->SetModelViewMatrix(&moved); }), 1u);
    EXPECT_EQ(CallsOf([&] { m_Driver->SetModelViewMatrix(&moved); }), 1u) << "matrices are not compared";
    EXPECT_EQ(CallsOf([&] { m_Driver->SetModelViewMatrix(nullptr); }), 1u);
    EXPECT_EQ(CallsOf([&] { m_Driver->SetModelViewMatrix(nullptr); }), 0u);
}

TEST_F(GfxCacheTest, ColoredKeepsTheBlendFactorsOfTheModeBefore)
{
    m_Driver->SetBlendingMode(BM_Add);
    // BM_Colored changes only the texture environment, to Combine, and blending stays on with
    // BM_Add's One/One.
    m_Driver->SetBlendingMode(BM_Colored);
    EXPECT_EQ(m_Driver->GetBlendSrc(), Gfx::One);
    EXPECT_EQ(m_Driver->GetBlendDst(), Gfx::One);
    EXPECT_TRUE(m_Driver->IsBlending());
    EXPECT_EQ(m_Driver->GetEnvMode(0), Gfx::Combine);
}

TEST_F(GfxCacheTest, EverySetterRepeatedIssuesNoCall)
{
    static const float vertices[3] = {};
    static const float coords[2] = {};
    static const unsigned char colors[4] = {};
    // Each setter runs once to prime the cache and then again, and the second call must cost
    // nothing. The special combiner is the exception: its constant colour costs one call each
    // time.
    const std::pair<const char*, std::function<void(CGfxDriverGL&)>> setters[] = {
        {"line width", [](CGfxDriverGL& d) { d.SetLineWidth(3.0f); }},
        {"point size", [](CGfxDriverGL& d) { d.SetPointSize(2.0f); }},
        {"smooth shading", [](CGfxDriverGL& d) { d.SetSmoothShading(true); }},
        {"alpha test", [](CGfxDriverGL& d) { d.EnableAlphaTest(true); }},
        {"blending", [](CGfxDriverGL& d) { d.EnableBlending(true); }},
        {"blend func", [](CGfxDriverGL& d) { d.SetBlendingFunc(Gfx::SrcAlpha, Gfx::One); }},
        {"alpha func", [](CGfxDriverGL& d) { d.SetAlphaFunc(Gfx::Greater, 0.5f); }},
        {"vertices", [](CGfxDriverGL& d) { d.SetVerticesData(3, Gfx::Float, 0, vertices); }},
        {"tex coords 0", [](CGfxDriverGL& d) { d.TextureUnit_SetTexCoordsData(0, 2, Gfx::Float, 0, coords); }},
        {"tex coords 1", [](CGfxDriverGL& d) { d.TextureUnit_SetTexCoordsData(1, 2, Gfx::Float, 0, coords); }},
        {"colours", [](CGfxDriverGL& d) { d.TextureUnit_SetColorsData(0, 4, Gfx::UnsignedByte, 0, colors); }},
        {"env mode", [](CGfxDriverGL& d) { d.TextureUnit_SetEnvMode(1, Gfx::Combine); }},
        {"active unit", [](CGfxDriverGL& d) { d.TextureUnit_SetActive(1); }},
        {"shared texture matrix", [](CGfxDriverGL& d) { d.TextureUnit_SetTextureMatrix(0, &g_TextureMatrix16); }},
        {"no texture matrix", [](CGfxDriverGL& d) { d.TextureUnit_SetTextureMatrix(1, nullptr); }},
        {"special combiner 1", [](CGfxDriverGL& d) { d.SetSpecialCombiners(1, 0.5f); }},
    };
    for (const auto& [name, set] : setters)
    {
        set(*m_Driver);
        EXPECT_EQ(CallsOf([&] { set(*m_Driver); }), name == std::string("special combiner 1") ? 1u : 0u)
            << name << " (the combiner's constant colour is always issued)";
    }
    // Every ordered pair of modes, BM_Count x BM_Count: after switching from before to mode,
    // setting mode again must reach GL zero times. This includes BM_Colored, whose factors depend
    // on the mode before.
    for (unsigned mode = 0; mode < BM_Count; ++mode)
        for (unsigned before = 0; before < BM_Count; ++before)
        {
            m_Driver->SetBlendingMode((unsigned char)before);
            m_Driver->SetBlendingMode((unsigned char)mode);
            EXPECT_EQ(CallsOf([&] { m_Driver->SetBlendingMode((unsigned char)mode); }), 0u)
                << "mode " << mode << " after " << before;
        }
}

TEST_F(GfxCacheTest, ThumbnailsBlendAlphaSeparately)
{
    m_Driver->SetThumbnailMode(true);
    // Thumbnail mode adds separate alpha blend factors, so the first BM_Alpha costs enabling
    // blending, the modulate environment and the separate blend function.
    EXPECT_EQ(CallsOf([&] { m_Driver->SetBlendingMode(BM_Alpha); }), 3u) << "blending on, modulate, separate factors";
    EXPECT_EQ(CallsOf([&] { m_Driver->SetBlendingMode(BM_Alpha); }), 0u);
    // The same colour factors without the separate alpha ones are a change.
    EXPECT_EQ(CallsOf([&] { m_Driver->SetBlendingFunc(Gfx::SrcAlpha, Gfx::OneMinusSrcAlpha); }), 1u);
    // Restoring the separate factors costs one call; blending and the environment are already in
    // place.
    EXPECT_EQ(CallsOf([&] { m_Driver->SetBlendingMode(BM_Alpha); }), 1u);
    m_Driver->SetThumbnailMode(false);
    // With thumbnail mode off, BM_Alpha falls back to the plain function, one call, and repeats
    // are free.
    EXPECT_EQ(CallsOf([&] { m_Driver->SetBlendingMode(BM_Alpha); }), 1u);
    EXPECT_EQ(CallsOf([&] { m_Driver->SetBlendingMode(BM_Alpha); }), 0u);
}

TEST_F(GfxCacheTest, BlendModesSetTheirFactorsAndTests)
{
    struct Case
    {
        unsigned mode;
        bool blending, alphaTest;
        unsigned src, dst, env;
    };
    // BM_Disabled, BM_AlphaTest and BM_Colored are not listed: the first two leave blending off,
    // and the third depends on the mode before.
    const Case cases[] = {
        {BM_Alpha, true, false, Gfx::SrcAlpha, Gfx::OneMinusSrcAlpha, Gfx::Modulate},
        {BM_Add, true, false, Gfx::One, Gfx::One, Gfx::Modulate},
        {BM_AddWithAlpha, true, false, Gfx::SrcAlpha, Gfx::One, Gfx::Modulate},
        {BM_Lighten, true, false, Gfx::DstColor, Gfx::One, Gfx::Modulate},
        {BM_LightenX2, true, false, Gfx::DstColor, Gfx::One, Gfx::Combine},
        {BM_LightenX4, true, false, Gfx::DstColor, Gfx::One, Gfx::Combine},
        {BM_SolidColor, true, false, Gfx::SrcAlpha, Gfx::OneMinusSrcAlpha, Gfx::Combine},
        {BM_Tint, true, false, Gfx::SrcAlpha, Gfx::OneMinusSrcAlpha, Gfx::Combine},
        {BM_Water, true, false, Gfx::OneMinusDstColor, Gfx::One, Gfx::Modulate},
        {BM_AlphaPremultiplied, true, false, Gfx::One, Gfx::OneMinusSrcAlpha, Gfx::Modulate},
        {BM_Shadow, true, false, Gfx::DstColor, Gfx::Zero, Gfx::Modulate},
    };
    for (const Case& c : cases)
    {
        // BM_AlphaTest is set first in each case so the check below shows that every other mode
        // turns the test off.
        m_Driver->SetBlendingMode(BM_AlphaTest);
        EXPECT_TRUE(m_Driver->IsAlphaTest());
        EXPECT_EQ(m_Driver->GetAlphaFunc(), Gfx::Greater);
        m_Driver->SetBlendingMode((unsigned char)c.mode);
        EXPECT_EQ(m_Driver->IsBlending(), c.blending) << c.mode;
        EXPECT_FALSE(m_Driver->IsAlphaTest()) << c.mode;
        EXPECT_EQ(m_Driver->GetAlphaFunc(), Gfx::Always) << "turning the test off resets the function";
        EXPECT_EQ(m_Driver->GetBlendSrc(), c.src) << c.mode;
        EXPECT_EQ(m_Driver->GetBlendDst(), c.dst) << c.mode;
        EXPECT_EQ(m_Driver->GetEnvMode(0), c.env) << c.mode;
    }
}

TEST_F(GfxCacheTest, UnknownBlendModesAndUnitsAreLoggedAndHarmless)
{
    // An out-of-range mode is logged, and the driver is then expected to hold the alpha factors
    // SrcAlpha and OneMinusSrcAlpha.
    m_Driver->SetBlendingMode(200);
    EXPECT_TRUE(Log().Contains("unknown blend mode 200"));
    EXPECT_EQ(m_Driver->GetBlendSrc(), Gfx::SrcAlpha);
    EXPECT_EQ(m_Driver->GetBlendDst(), Gfx::OneMinusSrcAlpha);

    // Unit 5 is out of range: no GL call, only a log line. Unit 7 reports no colour array.
    EXPECT_EQ(CallsOf([&] { m_Driver->TextureUnit_SetTexture(5, nullptr); }), 0u);
    EXPECT_TRUE(Log().Contains("texture unit 5"));
    EXPECT_FALSE(m_Driver->TextureUnit_HasColorsData(7));
    m_Driver->SetSpecialCombiners(9, 1.0f);
    EXPECT_TRUE(Log().Contains("unknown special combiner 9"));
}

TEST_F(GfxCacheTest, ResetStateReturnsToTheNeutralState)
{
    static const float data[4] = {};
    CTexture* texture = MakeTexture(2, 2, {1, 2, 3});
    m_Driver->SetBlendingMode(BM_LightenX4);
    m_Driver->TextureUnit_SetTexture(1, texture);
    m_Driver->TextureUnit_SetTexture(0, texture);
    m_Driver->TextureUnit_SetColorsData(1, 4, Gfx::UnsignedByte, 0, data);
    m_Driver->TextureUnit_SetTextureMatrix(1, &g_TextureMatrix16);
    m_Driver->SetVerticesData(3, Gfx::Float, 0, data);
    m_Driver->SetSmoothShading(true);
    m_Driver->SetLineWidth(4.0f);
    m_Driver->ResetState();

    EXPECT_FALSE(m_Driver->IsBlending());
    EXPECT_FALSE(m_Driver->IsAlphaTest());
    EXPECT_EQ(m_Driver->GetBlendSrc(), Gfx::One);
    EXPECT_EQ(m_Driver->GetBlendDst(), Gfx::Zero);
    EXPECT_FALSE(m_Driver->TextureUnit_HasColorsData(0));
    EXPECT_FALSE(m_Driver->TextureUnit_HasColorsData(1));
    EXPECT_EQ(m_Driver->GetEnvMode(1), Gfx::Modulate);
    // Unit 1 shows the unit reset's Modulate; unit 0 ends in Replace because the opaque mode is
    // applied after the unit reset.
    EXPECT_EQ(m_Driver->GetEnvMode(0), Gfx::Replace) << "the opaque mode comes after the unit reset";
    // Every reset piece of state is now known to the cache.
    EXPECT_EQ(CallsOf([&] { m_Driver->TextureUnit_SetTexture(0, nullptr); }), 0u);
    EXPECT_EQ(CallsOf([&] { m_Driver->TextureUnit_SetTextureMatrix(1, nullptr); }), 0u);
    EXPECT_EQ(CallsOf([&] { m_Driver->SetVerticesData(0, 0, 0, nullptr); }), 0u);
    EXPECT_EQ(CallsOf([&] { m_Driver->SetLineWidth(1.0f); }), 0u);
    // Rebinding the texture costs at least one call, so the reset did unbind it.
    EXPECT_GT(CallsOf([&] { m_Driver->TextureUnit_SetTexture(0, texture); }), 0u);
}

TEST_F(GfxCacheTest, ReleasedTexturesLeaveTheCache)
{
    CTexture* texture = MakeTexture(2, 2, {1, 2, 3});
    m_Driver->TextureUnit_SetTexture(0, texture);
    m_Driver->Texture_Release(texture);
    // Release clears the handle, and the cache must forget the binding.
    EXPECT_EQ(texture->GetHandle(), 0u);
    // GL unbound it: setting it again must reach GL.
    EXPECT_GT(CallsOf([&] { m_Driver->TextureUnit_SetTexture(0, texture); }), 0u);
}

TEST_F(GfxCacheTest, WithoutExtensionsOnlyUnitZeroAndNoRenderTargets)
{
    // Initialize with null arguments is expected to leave multitexturing and frame-buffer objects
    // unavailable.
    m_Driver = std::make_unique<CGfxDriverGL>();
    m_Driver->Initialize(nullptr, nullptr);
    EXPECT_FALSE(m_Driver->HasMultitexture());
    EXPECT_FALSE(m_Driver->IsFrameBufferSupported());
    EXPECT_EQ(m_Driver->RenderTarget_Create(32, GTF_RGBA), nullptr);
    // Calls for unit 1 are dropped without GL calls, and the special combiner logs that it needs a
    // second unit.
    EXPECT_EQ(CallsOf([&] { m_Driver->TextureUnit_SetEnvMode(1, Gfx::Combine); }), 0u);
    EXPECT_EQ(CallsOf([&] { m_Driver->TextureUnit_SetActive(1); }), 0u);
    EXPECT_EQ(CallsOf([&] { m_Driver->SetSpecialCombiners(1, 0.5f); }), 0u);
    EXPECT_TRUE(Log().Contains("needs a second texture unit"));
    // Unit 0 still works.
    EXPECT_EQ(CallsOf([&] { m_Driver->TextureUnit_SetEnvMode(0, Gfx::Modulate); }), 1u);
}

TEST_F(GfxCacheTest, BadTextureInputIsRefusedWithALogLine)
{
    Image empty;
    CTexture* texture = CObject::CreateObject<CTexture>();
    m_Textures.push_back(texture);
    // An empty image and a null texture are both refused, and the texture keeps handle 0.
    EXPECT_FALSE(m_Driver->Texture_GenerateFromImage(texture, &empty));
    EXPECT_FALSE(m_Driver->Texture_GenerateFromImage(nullptr, &empty));
    EXPECT_EQ(texture->GetHandle(), 0u);
    EXPECT_TRUE(Log().Contains("no texture or no pixels"));
    // A zero width is refused with no texture returned.
    EXPECT_EQ(m_Driver->Texture_Create(0, 4, GTF_RGBA, nullptr, 0), nullptr);
    EXPECT_TRUE(Log().Contains("cannot create a 0x4 texture"));
    // Too little data: the texture is made empty instead of reading past the buffer.
    const unsigned char few[3] = {};
    // Three bytes are far fewer than 4 x 4 RGBA needs. A texture is still made, with a handle, the
    // RGBA format, width 4 and the clamp load flag.
    CTexture* made = m_Driver->Texture_Create(4, 4, GTF_RGBA, few, sizeof(few));
    ASSERT_NE(made, nullptr);
    m_Textures.push_back(made);
    EXPECT_NE(made->GetHandle(), 0u);
    EXPECT_TRUE(Log().Contains("too few"));
    EXPECT_EQ(made->GetFormat(), unsigned(IF_RGBA));
    EXPECT_EQ(made->GetTextureWidth(), 4u);
    EXPECT_TRUE(made->HasLoadFlag(CTexture::TLF_Clamp));
    // Null textures passed to clamping and release must be tolerated without a crash.
    m_Driver->Texture_SetClamping(nullptr, true, true);
    m_Driver->Texture_Release(nullptr);
}
