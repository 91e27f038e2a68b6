// Particle effects and a trail drawn by the real renderer into an offscreen context at fixed times and
// read back from a screenshot. The effects are built without randomness (every range is one value), so
// each particle lands on a known spot in a known colour.
#include "drawables/DrawablesRegistration.h"
#include "drawables/ParticleFXNode.h"
#include "drawables/ParticleFXResource.h"
#include "drawables/TrailFXNode.h"
#include "render/Camera.h"
#include "render/RenderPass.h"
#include "render/Renderer.h"
#include "resources/Image.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"
#include "scene/Game.h"
#include "scene/World.h"
#include "tests/support/CoreTestServices.h"
#include "tests/support/FakeSystemServices.h"
#include "tests/support/SceneBuilders.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
// Global environment: starts the core test services with the drawable classes registered before
// any test runs; on teardown it releases the particle and trail caches first and only then stops
// the services.
class CPixelEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { StartCoreTestServices(CoreTestOptions(nullptr, &RegisterDrawableClasses)); }
    void TearDown() override
    {
        CParticleFXNode::ReleaseCache();
        CTrailFXNode::ReleaseCache();
        StopCoreTestServices();
    }
};
::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new CPixelEnvironment);

struct RGB
{
    int r, g, b;
};
// Allowed difference per 0-255 channel for a pixel to count as the expected colour in Expect.
constexpr int Tolerance = 4;
// The clear colour: grey, so that blending over "nothing" shows.
constexpr RGB Clear = {64, 64, 64};

class EffectsPixelTest : public ::testing::Test
{
protected:
    // Window size in pixels; PX and PY map world units onto this picture.
    static constexpr int W = 512, H = 384;

    void SetUp() override
    {
        m_System = std::make_unique<CFakeSystemServices>(float(W), float(H));
        m_Host = CreateTestHost(W, H, true);
        // Skips rather than fails where no offscreen context with readable pixels can be made.
        if (m_Host->CreateWindow({0, 0, W, H}) != EHostCreate::Ok || !m_Host->HasPixels())
            GTEST_SKIP() << "no offscreen OpenGL context on this machine";
        m_Resources = std::make_unique<CResourceManager>();
        GResourceManager = m_Resources.get();
        m_Renderer = std::make_unique<CRenderer>(&HostLookup, m_Host.get());
        ASSERT_TRUE(m_Renderer->CanDraw());
        m_Renderer->Initialize();
        m_Renderer->SetViewportLayout(1024, 768, 0, 0, W, H);
        m_Renderer->CreateStandardRenderPasses();
        m_Game = std::make_unique<CGame>();
        // Matches the Clear constant: 64/255 in each channel, fully opaque.
        GWorld->m_ClearColor = Color(64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1.0f);
        CCamera* camera = Cast<CCamera>(GWorld->GetDefaultCamera());
        ASSERT_NE(camera, nullptr);
        // Camera 15 units out on z; the PX and PY scale assumes this distance to the z = 0 plane
        // where every effect and the trail are placed.
        camera->SetPosition(Vector3(0, 0, 15));
        MakeWhiteTexture();
    }

    void TearDown() override
    {
        // The game goes before the renderer and the resource manager goes after it, with destroyed
        // objects released after each of these steps; the host window goes last.
        m_Game.reset();
        CObject::ReleaseDestroyedObjects();
        m_Renderer.reset();
        m_Resources.reset();
        GResourceManager = nullptr;
        CObject::ReleaseDestroyedObjects();
        if (m_Host)
            m_Host->DestroyWindow();
        m_Host.reset();
        m_System.reset();
    }

    // A 16 x 16 opaque white texture registered under "white", which every emitter made by Play
    // uses, so the emitter's colour alone decides the pixel.
    void MakeWhiteTexture()
    {
        Image image;
        image.Create(16, 16, 4);
        for (unsigned y = 0; y < 16; ++y)
            for (unsigned x = 0; x < 16; ++x)
                image.SetPixel(x, y, ColorRGBA(255, 255, 255, 255));
        CTexture* texture = CObject::CreateObject<CTexture>();
        TextureDevice().Upload(texture, &image);
        texture->SetLoaded(true);
        m_Resources->Register(CResource::MakeLoadKey("white"), texture);
    }

    // An effect of one emitter registered as if loaded from "particles/<name>.pfx", played at `at`: one
    // particle a second, living `life` seconds, 1 unit across, standing still, in `color`.
    CParticleFXNode* Play(const std::string& name, const Vector3& at, ColorRGB color, EBlendMode blend,
                          std::vector<FloatControlVal> alpha, float life)
    {
        // The effect is built in memory and registered under the load key of
        // "$data/particles/<name>.pfx", so the node, given only the name, finds it without reading
        // a file.
        CParticleFXResource* effect = CObject::CreateObject<CParticleFXResource>();
        ParticleEmitter e;
        e.m_SpawnRate = 1.0f;
        e.m_LifeTime = {life, life};
        e.m_Texture = "white";
        e.m_BlendMode = blend;
        // Size 0.5 a side gives a quad 1 unit across: around (-4, 2) the point (-4.3, 2.3) falls
        // inside and (-4, 2.7) falls outside.
        e.m_Size = {Vector2ControlVal{Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), 0, 0}};
        e.m_Color = {ColorControlVal{color, color, 0, 0}};
        e.m_Alpha = std::move(alpha);
        effect->m_Emitters.push_back(e);
        effect->SetLoaded(true);
        const std::string path = "$data/particles/" + name + ".pfx";
        effect->SetPath(path);
        m_Resources->Register(CResource::MakeLoadKey(path), effect);
        auto* fx = MakeNodeAt<CParticleFXNode>(name, at);
        fx->m_ParticleFX = name;
        GWorld->AddNodeToRoot(fx);
        return fx;
    }

    // One frame: the game tick runs first and then every pass is rendered, so a screenshot taken
    // next shows this frame's state.
    void Frame(float dt)
    {
        RunFrame(*m_Game, dt);
        m_Renderer->BeginRender();
        m_Renderer->RenderAllPasses();
        m_Renderer->EndRender();
    }

    // The screenshot is requested first and written by SaveScreenshotsToDisc, which must report
    // exactly one file; the file is then loaded back from the temp folder.
    std::unique_ptr<Image> Shoot()
    {
        const std::string path = m_Folder.Path("effects.png");
        m_Renderer->SaveScreenshot(path);
        EXPECT_EQ(m_Renderer->SaveScreenshotsToDisc(), 1u);
        auto image = std::make_unique<Image>();
        EXPECT_TRUE(image->Load(path.c_str()));
        return image;
    }

    // At 15 units a 60 degree lens shows 17.32 units over 384 pixels.
    static int PX(float x) { return int(std::lround(W / 2 + x * H / 17.3205f)); }
    // Example: x = 4 gives 256 + 4 * 384 / 17.3205 = 344.7, which rounds to 345; y = 2 gives 192 -
    // 44.3 = 147.7, which rounds to 148.
    static int PY(float y) { return int(std::lround(H / 2 - y * H / 17.3205f)); }

    // Looks up the pixel under a world point and checks its r, g and b against the expected colour
    // within Tolerance; alpha is not compared.
    static void Expect(const Image& image, float x, float y, RGB expected, const char* what)
    {
        const ColorRGBA got = image.GetPixel(unsigned(PX(x)), unsigned(PY(y)));
        const bool near = std::abs(got.r - expected.r) <= Tolerance && std::abs(got.g - expected.g) <= Tolerance &&
                          std::abs(got.b - expected.b) <= Tolerance;
        EXPECT_TRUE(near) << what << " at (" << x << ", " << y << "): got (" << int(got.r) << ", " << int(got.g)
                          << ", " << int(got.b) << "), expected (" << expected.r << ", " << expected.g << ", "
                          << expected.b << ")";
    }

    CTempFolder m_Folder{"vesk_effects_pixels"};
    std::unique_ptr<CFakeSystemServices> m_System;
    std::unique_ptr<IHeadlessHost> m_Host;
    std::unique_ptr<CResourceManager> m_Resources;
    std::unique_ptr<CRenderer> m_Renderer;
    std::unique_ptr<CGame> m_Game;
};

TEST_F(EffectsPixelTest, ParticlesShowTheirColourBlendAndFadeAtFixedTimes)
{
    // Red, alpha blended; green at half alpha, added; blue fading from 255 to 0 over a 2 s life.
    Play("red", Vector3(-4, 2, 0), ColorRGB(255, 0, 0), BM_Alpha, {}, 100.0f);
    Play("green", Vector3(0, 2, 0), ColorRGB(0, 255, 0), BM_AddWithAlpha, {FloatControlVal{128, 128, 0, 0}}, 100.0f);
    Play("blue", Vector3(4, 2, 0), ColorRGB(0, 0, 255), BM_Alpha,
         {FloatControlVal{255, 255, 0, 0}, FloatControlVal{0, 0, 100, 0}}, 2.0f);
    // At one particle a second, 0.5 s of clock has not reached the first spawn.
    Frame(0.5f);
    {
        const auto early = Shoot();
        Expect(*early, -4, 2, Clear, "nothing before the first interval");
    }
    Frame(0.5f); // clock 1.0: every emitter spawns, ages 0.5 s in that frame
    Frame(0.5f); // the blue one is half way through its life
    const auto shot = Shoot();
    // Red is alpha blended at full alpha, so it replaces the grey completely.
    Expect(*shot, -4, 2, {255, 0, 0}, "red particle");
    Expect(*shot, -4.3f, 2.3f, {255, 0, 0}, "red: inside its corner");
    Expect(*shot, -4, 2.7f, Clear, "red: above its half-unit size");
    // Added at half alpha, about 128 of green's 255 goes on top of the grey's 64.
    Expect(*shot, 0, 2, {64, 64 + 128, 64}, "green added at half alpha");
    // At age 1 of its 2 s life blue has alpha about 128: the grey's 64 is halved to 32 and half of
    // 255 is added in blue, about 160.
    Expect(*shot, 4, 2, {32, 32, 32 + 128}, "blue faded half way");
    Expect(*shot, 4, 0, Clear, "below the particles");
}

TEST_F(EffectsPixelTest, TrailRibbonFollowsTheMoverAndFadesOut)
{
    // The trail is a child of the mover, so it follows the mover's transform.
    CNode* mover = MakeNodeAt<CNode>("Mover", Vector3(-4, -3, 0));
    auto* trail = MakeNode<CTrailFXNode>("Trail", mover);
    trail->m_Width = 1.0f;
    trail->m_LifeTime = 10.0f;
    trail->m_Color = Color(1, 1, 0, 1);
    trail->m_BlendMode = BM_Alpha;
    GWorld->AddNodeToRoot(mover);
    Frame(0.1f);
    // Eight one-unit moves, one frame each, take the mover from x = -4 to x = 4; the 10 s life
    // keeps the whole ribbon, so x = -2 and x = 2 lie on it while 5.5 lies past the mover.
    for (int i = 0; i < 8; ++i)
    {
        mover->GetTransform()->Move(Vector3(1, 0, 0));
        Frame(0.1f);
    }
    const auto shot = Shoot();
    Expect(*shot, -2, -3, {255, 255, 0}, "behind the mover");
    // A width of 1 reaches 0.5 either side of y = -3, so -3.3 is inside and -4 is outside.
    Expect(*shot, 2, -3.3f, {255, 255, 0}, "within half the width");
    Expect(*shot, 0, -4, Clear, "outside the ribbon");
    Expect(*shot, 5.5f, -3, Clear, "ahead of the mover");
}
} // namespace

namespace
{
TEST_F(EffectsPixelTest, EmittersOfOneTextureAndBlendModeShareADrawCall)
{
    // Three red alpha-blended effects and three green added ones, placed in turn: two calls in all, and
    // every particle still where it belongs.
    for (int i = 0; i < 6; ++i)
    {
        // Even indices are red and alpha blended, odd ones green and added, placed at x = -5, -3,
        // ... 5; x = -4 falls between the first two.
        const bool red = i % 2 == 0;
        Play("fx" + std::to_string(i), Vector3(float(i) * 2.0f - 5.0f, 0, 0),
             red ? ColorRGB(255, 0, 0) : ColorRGB(0, 255, 0), red ? BM_Alpha : BM_AddWithAlpha, {}, 100.0f);
    }
    Frame(0.5f);
    Frame(0.5f);
    const auto shot = Shoot();
    m_Renderer->BeginRender();
    // The count is read inside a fresh BeginRender and EndRender pair after the screenshot frame;
    // six emitters of one texture in two blend modes are expected to give two calls.
    EXPECT_EQ(m_Renderer->m_LastDrawCalls, 2);
    m_Renderer->EndRender();
    for (int i = 0; i < 6; ++i)
        Expect(*shot, float(i) * 2.0f - 5.0f, 0, i % 2 == 0 ? RGB{255, 0, 0} : RGB{64, 255, 64}, "particle");
    Expect(*shot, -4, 0, Clear, "between them");
}
} // namespace
