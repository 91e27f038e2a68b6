// The renderer's frame end to end: render objects in 2D and camera passes, batches, render targets,
// fades and screenshots, read back from an offscreen context.
#include "RenderTestSupport.h"

#include "render/Camera.h"
#include "render/RenderObject.h"
#include "render/RenderPass.h"
#include "render/Renderer.h"
#include "render/SpriteBatch.h"
#include "render/Viewport.h"
#include "resources/Image.h"
#include "resources/Texture.h"
#include "scene/Node.h"
#include "tests/support/TempFolder.h"

#include <cmath>
#include <filesystem>

using namespace RenderTest;

namespace
{
constexpr int Tolerance = 3;
const RGB Black = {0, 0, 0}, Red = {255, 0, 0}, Green = {0, 255, 0}, Yellow = {255, 255, 0};

// Drives a real CRenderer on an offscreen window and checks frames by reading pixels back.
// Reference coordinates of 1024 x 768 map onto the 256 x 192 window.
class RendererPixelTest : public ::testing::Test
{
protected:
    // A 4:3 window a quarter of the reference size: one pixel is four reference units.
    static constexpr int W = 256, H = 192;

    void SetUp() override
    {
        Log().Clear();
        m_System = std::make_unique<CFakeSystemServices>(float(W), float(H));
        m_Host = CreateTestHost(W, H, true);
        // Without a context that has pixels the test is skipped, not failed, so machines with no
        // GL still pass.
        if (m_Host->CreateWindow({0, 0, W, H}) != EHostCreate::Ok || !m_Host->HasPixels())
            GTEST_SKIP() << "no offscreen OpenGL context on this machine; the renderer pixel tests need one";
        m_Resources = std::make_unique<CResourceManager>();
        // The global resource manager is set before the renderer is built.
        GResourceManager = m_Resources.get();
        m_Renderer = std::make_unique<CRenderer>(&HostLookup, m_Host.get());
        ASSERT_TRUE(m_Renderer->CanDraw());
        m_Renderer->Initialize();
        // Reference size 1024 x 768, then the viewport rectangle in window pixels: x 0, y 0, width
        // W, height H.
        m_Renderer->SetViewportLayout(1024, 768, 0, 0, W, H);
        m_Renderer->CreateStandardRenderPasses();
    }

    // Releases in reverse dependency order. Texture data is released through the driver only while
    // one exists. The camera is released, and the renderer and resources are reset, before
    // destroyed objects are purged and the window that owns the context goes away.
    void TearDown() override
    {
        for (CTexture* texture : m_Textures)
        {
            if (GfxDriver)
                GfxDriver->Texture_Release(texture);
            texture->Destroy();
        }
        m_Textures.clear();
        if (m_Camera)
            m_Camera->Release();
        m_Renderer.reset();
        m_Resources.reset();
        GResourceManager = nullptr;
        CObject::ReleaseDestroyedObjects();
        if (m_Host)
            m_Host->DestroyWindow();
        m_Host.reset();
        m_System.reset();
    }

    // A 4 x 4 texture of one colour, registered for release in TearDown.
    CTexture* MakeTexture(const ColorRGBA& color)
    {
        Image image;
        EXPECT_TRUE(image.Create(4, 4, 4));
        for (unsigned y = 0; y < 4; ++y)
            for (unsigned x = 0; x < 4; ++x)
                image.SetPixel(x, y, color);
        CTexture* texture = CObject::CreateObject<CTexture>();
        EXPECT_TRUE(TextureDevice().Upload(texture, &image));
        m_Textures.push_back(texture);
        return texture;
    }

    // Adds a 2D sprite with zero pivot and zero rotation; the position and size are in the pass's
    // units.
    RenderObject* Sprite(unsigned short pass, CTexture* texture, float x, float y, float w, float h,
                         const Color& color = Color(1, 1, 1, 1), int blend = BM_Alpha, bool immediate = false)
    {
        return m_Renderer->AddSprite(pass, texture, Vector3(x, y, 0), Vector3(w, h, 1), Vector3(), Vector3(), color,
                                     blend, immediate);
    }

    void Frame()
    {
        m_Renderer->BeginRender();
        m_Renderer->RenderAllPasses();
        m_Renderer->EndRender();
        // The counters of the frame just drawn become the "last" ones.
        m_Renderer->BeginRender();
    }

    // Window pixels, origin top-left.
    RGB Pixel(int x, int y)
    {
        unsigned char rgba[4] = {};
        // GL rows start at the bottom, so window row y is read as row H - 1 - y. For example, the
        // top row y = 0 reads GL row 191.
        GfxDriver->ReadPixels(x, H - 1 - y, 1, 1, Gfx::RGBA, Gfx::UnsignedByte, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

    static std::string Show(const RGB& p)
    {
        return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
    }

    void ExpectPixel(int x, int y, const RGB& expected, const std::string& what)
    {
        const RGB got = Pixel(x, y);
        EXPECT_NEAR(got.r, expected.r, Tolerance) << what << " at (" << x << ", " << y << "): " << Show(got);
        EXPECT_NEAR(got.g, expected.g, Tolerance) << what << " at (" << x << ", " << y << "): " << Show(got);
        EXPECT_NEAR(got.b, expected.b, Tolerance) << what << " at (" << x << ", " << y << "): " << Show(got);
    }

    std::unique_ptr<CFakeSystemServices> m_System;
    std::unique_ptr<IHeadlessHost> m_Host;
    std::unique_ptr<CResourceManager> m_Resources;
    std::unique_ptr<CRenderer> m_Renderer;
    std::vector<CTexture*> m_Textures;
    CCamera* m_Camera = nullptr;
};

// Reference rectangles divide by four into window pixels.
TEST_F(RendererPixelTest, TwoDimensionalPassesDrawInReferencePixelsWithYDown)
{
    CTexture* red = MakeTexture({255, 0, 0, 255});
    // Each reference value is divided by 4: 100..300 becomes pixels 25..75.
    Sprite(RPASS_BACK_2D, red, 100, 100, 200, 200);                                    // px 25..75
    Sprite(RPASS_GUI_2D, nullptr, 600, 400, 200, 200, Color(0, 1, 0, 1), BM_Disabled); // px 150..200 x 100..150
    Sprite(RPASS_GUI_2D, nullptr, 200, 200, 200, 200, Color(0, 0, 1, 0.5f), BM_Alpha);  // px 50..100, half blue
    Frame();

    ExpectPixel(40, 40, Red, "textured sprite");
    ExpectPixel(175, 125, Green, "untextured opaque quad");
    // Half blue over red gives 255 x 0.5 ≈ 128 in both red and blue. Over black, only blue reaches
    // 128.
    ExpectPixel(60, 60, {128, 0, 128}, "blended over the sprite");
    ExpectPixel(90, 90, {0, 0, 128}, "blended over the background");
    ExpectPixel(40, 150, Black, "background");
    // There are three objects, each a quad of two triangles, so 6 triangles; every object is its
    // own draw call.
    EXPECT_EQ(m_Renderer->m_LastDrawCalls, 3);
    EXPECT_EQ(m_Renderer->m_LastObjects, 3);
    EXPECT_EQ(m_Renderer->m_LastTriangles, 6);

    // GetPixelColor on the GUI pass returns channels as floats in 0..1, checked against the green
    // quad.
    const Color picked = m_Renderer->GetRenderPassByName("GUI2D")->GetPixelColor(175, 125);
    EXPECT_NEAR(picked.g, 1.0f, 0.02f);
    EXPECT_NEAR(picked.r, 0.0f, 0.02f);
}

// The owner's scissor rectangle (reference units) cuts what its objects draw, as list rows are cut at the
// list's window; objects drawn after it are whole again.
TEST_F(RendererPixelTest, TheOwnersScissorRectangleCutsItsObjects)
{
    CNode* row = CObject::CreateObject<CNode>();
    // Reference 200..400 divided by 4 gives the pixel window 50..100 on both axes.
    FRect window(200, 200, 200, 200); // px 50..100
    row->SetScissorRect(&window);
    RenderObject* clipped = Sprite(RPASS_GUI_2D, nullptr, 100, 100, 400, 400, Color(0, 1, 0, 1), BM_Disabled);
    clipped->m_Owner = row; // px 25..125 without the rectangle
    RenderObject* after = Sprite(RPASS_GUI_2D, nullptr, 80, 80, 560, 40, Color(1, 0, 0, 1), BM_Disabled);
    after->m_Depth = 1; // sorted after the clipped one; px 20..160 x 20..30
    Frame();

    ExpectPixel(75, 75, Green, "inside the rectangle");
    ExpectPixel(35, 75, Black, "left of the rectangle");
    ExpectPixel(75, 115, Black, "below the rectangle");
    ExpectPixel(110, 60, Black, "right of the rectangle");
    ExpectPixel(140, 25, Red, "an object without a rectangle, drawn after");

    // The owner link is cleared before the node is destroyed and purged.
    clipped->m_Owner = nullptr;
    row->Destroy();
    CObject::ReleaseDestroyedObjects();
}

// A turn about z alone counts: the sprite helper must not wait for all three angles to be non-zero.
TEST_F(RendererPixelTest, SpritesTurnAboutTheirPivot)
{
    // A bar of 400 x 40 reference units, centred on its pivot at the screen centre, is 100 x 10
    // pixels around (128, 96). Turned 90 degrees it spans rows 46..146 and columns 123..133, so
    // (128, 56) is covered and (168, 96) is not.
    m_Renderer->AddSprite(RPASS_GUI_2D, nullptr, Vector3(512, 384, 0), Vector3(400, 40, 1), Vector3(0.5f, 0.5f, 0),
                          Vector3(0, 0, 90), Color(0, 1, 0, 1), BM_Disabled, false);
    Frame();
    ExpectPixel(128, 96 - 40, Green, "a horizontal bar turned upright");
    ExpectPixel(128 + 40, 96, Black, "no longer horizontal");
}

TEST_F(RendererPixelTest, ViewportLayoutReaimsInputAndDrawing)
{
    // Letterboxed: the 4:3 picture in the lower three quarters of the window.
    m_Renderer->SetViewportLayout(1024, 768, 32, 48, 192, 144);
    CRenderPass* gui = m_Renderer->GetRenderPassByName("GUI2D");
    const Vector3 mapped = RenderServices().ScreenToPass(gui, Vector3(32 + 96, 48 + 72, 0));
    EXPECT_NEAR(mapped.x, 512, 1e-3f);
    EXPECT_NEAR(mapped.y, 384, 1e-3f);
    // A full-reference quad fills only the viewport, pixels 32..224 by 48..192. Pixel (20, 60)
    // lies left of it and (40, 30) above it.
    Sprite(RPASS_GUI_2D, nullptr, 0, 0, 1024, 768, Color(0, 1, 0, 1), BM_Disabled);
    Frame();
    ExpectPixel(40, 60, Green, "inside the viewport");
    ExpectPixel(20, 60, Black, "left of it");
    ExpectPixel(40, 30, Black, "above it");
}

TEST_F(RendererPixelTest, ScreenshotsAreWrittenTopRowFirstAsPNG)
{
    CTexture* red = MakeTexture({255, 0, 0, 255});
    Sprite(RPASS_BACK_2D, red, 100, 100, 200, 200);
    Sprite(RPASS_GUI_2D, nullptr, 600, 400, 200, 200, Color(0, 1, 0, 1), BM_Disabled);
    m_Renderer->BeginRender();
    m_Renderer->RenderAllPasses();
    // Screenshots are only queued here; nothing reaches disc until SaveScreenshotsToDisc, which
    // returns how many it wrote.
    m_Renderer->SaveScreenshot("unused-name.png");
    CTempFolder shots("skeinly-shots");
    const std::string folder = shots.Root().string();
    m_Renderer->SaveScreenshot(folder + "/screenshots/screen_0000.png");
    m_Renderer->EndRender();
    EXPECT_EQ(m_Renderer->GetNumPendingScreenshots(), 2u) << "written only when asked";
    // The first name is relative and there is no file manager: it lands in the working folder.
    std::filesystem::remove("unused-name.png");

    EXPECT_EQ(m_Renderer->SaveScreenshotsToDisc(), 2u);
    EXPECT_EQ(m_Renderer->GetNumPendingScreenshots(), 0u);
    std::filesystem::remove("unused-name.png");
    Image image;
    ASSERT_TRUE(image.Load((folder + "/screenshots/screen_0000.png").c_str()));
    EXPECT_EQ(image.GetWidth(), unsigned(W));
    EXPECT_EQ(image.GetHeight(), unsigned(H));
    // The PNG is read at the same coordinates as window pixels. Red at (40, 40) and green at (175,
    // 125) show that its first row is the window's top row.
    const ColorRGBA sprite = image.GetPixel(40, 40), quad = image.GetPixel(175, 125), empty = image.GetPixel(40, 150);
    EXPECT_NEAR(sprite.r, 255, Tolerance);
    EXPECT_NEAR(sprite.g, 0, Tolerance);
    EXPECT_NEAR(quad.g, 255, Tolerance);
    EXPECT_NEAR(quad.r, 0, Tolerance);
    EXPECT_NEAR(empty.r, 0, Tolerance);
}

TEST_F(RendererPixelTest, CameraPassesDrawInPerspectiveWithYUp)
{
    // The camera stands 15 units along +z. AssignDefaultCamera attaches it to the Main3D pass,
    // which then counts as a perspective pass while GUI2D does not.
    m_Camera = CObject::CreateObject<CCamera>();
    m_Camera->SetPosition(Vector3(0, 0, 15));
    RenderServices().AssignDefaultCamera(m_Camera);
    CRenderPass* main = m_Renderer->GetRenderPassByName("Main3D");
    ASSERT_EQ(main->m_Camera, m_Camera);
    EXPECT_TRUE(RenderServices().IsPerspectivePass(main));
    EXPECT_FALSE(RenderServices().IsPerspectivePass(m_Renderer->GetRenderPassByName("GUI2D")));

    CTexture* red = MakeTexture({255, 0, 0, 255});
    const Vector3 centred(0.5f, 0.5f, 0.0f);
    m_Renderer->AddSprite(RPASS_MAIN_3D, red, Vector3(0, 0, 0), Vector3(2, 2, 1), centred, Vector3(), Color(1, 1, 1, 1),
                          BM_Alpha, false);
    m_Renderer->AddSprite(RPASS_MAIN_3D, nullptr, Vector3(0, 5, 0), Vector3(2, 2, 1), centred, Vector3(),
                          Color(0, 1, 0, 1), BM_Disabled, false);
    Frame();

    // At 15 units a 60 degree lens sees 2 x tan(30) x 15 = 17.3 units over 192 pixels.
    const float pixelsPerUnit = H / (2.0f * std::tan(30.0f * 3.14159265f / 180.0f) * 15.0f);
    ExpectPixel(W / 2, H / 2, Red, "sprite at the origin");
    ExpectPixel(W / 2, H / 2 - int(5 * pixelsPerUnit), Green, "y up: above the centre");
    ExpectPixel(W / 2, H / 2 + int(5 * pixelsPerUnit), Black, "nothing below");
    ExpectPixel(W / 2 + int(3 * pixelsPerUnit), H / 2, Black, "outside the sprite");

    // Reference pixels: 1024 x 768 for this pass.
    const Vector3 screen = main->CalcScreenPos(Vector3(4, 0, 0));
    // In reference units, x = 512 + 4 units x 11.09 pixels x 4 ≈ 689.4.
    EXPECT_NEAR(screen.x, 512 + 4 * pixelsPerUnit * 4, 0.5f);
    EXPECT_NEAR(screen.y, 384, 0.5f);
    // Mapping the rounded screen point back onto depth 0 recovers x ≈ 4, within the error that
    // rounding adds.
    const Vector3 back = main->Calc3DPointFromScreen(int(std::lround(screen.x)), 384, 0.0f);
    EXPECT_NEAR(back.x, 4.0f, 0.05f);
    EXPECT_NEAR(back.y, 0.0f, 0.05f);
    EXPECT_NEAR(back.z, 0.0f, 1e-3f);
    // The visible half-height at distance 15 is 15 x tan 30° ≈ 8.66, and the visible area is
    // symmetric in x.
    EXPECT_NEAR(main->m_VisibleMax.y, 15 * std::tan(30.0f * 3.14159265f / 180.0f), 1e-3f);
    EXPECT_NEAR(main->m_VisibleMin.x, -main->m_VisibleMax.x, 1e-3f);

    // A released camera leaves the passes that showed it.
    m_Camera->Release();
    m_Camera = nullptr;
    EXPECT_EQ(main->m_Camera, nullptr);
}

TEST_F(RendererPixelTest, RenderTargetPassesDrawSilhouettesAndCanBeSkipped)
{
    if (!GfxDriver->IsFrameBufferSupported())
        GTEST_SKIP() << "the context has no frame-buffer objects";
    // Creates a 64-pixel RGBA target named "rt:test"; index 0 is the first target. The new pass,
    // with order value 60, draws into it.
    const int target = m_Renderer->CreateRenderTarget(64, GTF_RGBA, "rt:test", true);
    ASSERT_EQ(target, 0);
    unsigned short shadowId = 0;
    CRenderPass* shadow = m_Renderer->CreateRenderPass("Shadow", shadowId, 60);
    shadow->m_RenderTarget = target;
    m_Renderer->ReorderRenderPasses();

    CTexture* red = MakeTexture({255, 0, 0, 255});
    // Reference 0..512 wide is pixels 0..128, so (60, 100) checks the screen copy of the sprite.
    Sprite(shadowId, red, 0, 0, 512, 768); // the left half, in the target and on screen
    auto* targetTexture = Cast<CTexture>(GResourceManager->FindResource("rt:test"));
    ASSERT_NE(targetTexture, nullptr);
    Sprite(RPASS_FINAL_2D, targetTexture, 512, 0, 512, 384); // px 128..256 x 0..96 shows the target
    Frame();

    ExpectPixel(60, 100, Red, "the pass also draws on screen");
    // 191 is 0.75 x 255: the sprite appears in the target as a grey silhouette, not red. (230, 50)
    // samples the target where nothing was drawn.
    ExpectPixel(150, 50, {191, 191, 191}, "silhouette in the target colour");
    ExpectPixel(230, 50, Black, "cleared, transparent part of the target");
    // Three calls: the shadow-pass sprite into the target, the same sprite on screen, and the
    // final quad showing the target.
    EXPECT_EQ(m_Renderer->m_LastDrawCalls, 3);
    EXPECT_EQ(m_Renderer->GetCurrentRenderTarget(), -1) << "the screen is bound again";

    // With frame buffers turned off, the target draw is dropped and the two screen draws remain.
    m_Renderer->m_NoFrameBuffer = true;
    Frame();
    EXPECT_EQ(m_Renderer->m_LastDrawCalls, 2) << "render-target passes skipped";
    ExpectPixel(60, 100, Red, "screen passes still draw");
}

TEST_F(RendererPixelTest, SpritesOnTheBatchAtlasShareOneDrawCall)
{
    CTexture* atlas = MakeTexture({255, 255, 0, 255});
    CTexture* other = MakeTexture({255, 0, 0, 255});
    // Each sprite takes 4 vertices and 6 indices, so these buffers hold 1024 / 4 = 256 sprites by
    // vertex count and 1280 / 6 = 213 by index count.
    std::vector<BatchVertex> vertices(1024);
    std::vector<uint16_t> indices(1280);
    SpriteBatch batch;
    batch.m_Atlas = atlas;
    batch.m_VertexData = vertices.data();
    batch.m_IndexData = indices.data();
    batch.m_VertexCapacity = 1024;
    batch.m_IndexCapacity = 1280;
    m_Renderer->GetRenderPassByName("GUI2D")->m_Batch = &batch;

    Sprite(RPASS_GUI_2D, atlas, 0, 0, 200, 200);     // px 0..50
    Sprite(RPASS_GUI_2D, atlas, 400, 0, 200, 200);   // px 100..150
    Sprite(RPASS_GUI_2D, other, 800, 0, 200, 200);   // px 200..250
    Frame();
    EXPECT_EQ(m_Renderer->m_LastDrawCalls, 2) << "both atlas sprites in one call, the other on its own";
    ExpectPixel(25, 25, Yellow, "first batched sprite");
    ExpectPixel(125, 25, Yellow, "second batched sprite");
    ExpectPixel(225, 25, Red, "sprite on another texture");
    ExpectPixel(75, 25, Black, "between them");
    // The batch's object is cleared after each frame, so the next frame collects its sprites
    // again.
    EXPECT_EQ(batch.m_RenderObject, nullptr) << "rebuilt every frame";

    Frame();
    EXPECT_EQ(m_Renderer->m_LastDrawCalls, 2) << "the next frame batches again";

    // Room for one sprite only: the rest are left to the pass instead of overrunning the buffers (it
    // draws the two neighbours together).
    batch.m_VertexCapacity = 4;
    batch.m_IndexCapacity = 6;
    Sprite(RPASS_GUI_2D, atlas, 0, 400, 200, 200); // px 0..50 x 100..150
    Frame();
    EXPECT_EQ(m_Renderer->m_LastDrawCalls, 3);
    ExpectPixel(25, 25, Yellow, "merged");
    ExpectPixel(125, 25, Yellow, "drawn alone");
    ExpectPixel(25, 125, Yellow, "drawn alone");
    EXPECT_EQ(batch.m_VertexCount, 4);
}

TEST_F(RendererPixelTest, NeighboursOnOneTextureAreDrawnWithOneCall)
{
    CTexture* white = MakeTexture({255, 255, 255, 255});
    CTexture* red = MakeTexture({255, 0, 0, 255});
    // The white texture is tinted by each sprite's colour, so the three sprites on it differ in
    // colour but share one texture and blend mode.
    Sprite(RPASS_GUI_2D, white, 0, 0, 200, 200, Color(1, 0, 0, 1));       // px 0..50
    Sprite(RPASS_GUI_2D, white, 400, 0, 200, 200, Color(0, 1, 0, 1));     // px 100..150
    Sprite(RPASS_GUI_2D, white, 800, 0, 200, 200, Color(0, 0, 1, 0.5f));  // px 200..250, half
    Sprite(RPASS_GUI_2D, red, 0, 400, 200, 200);                          // another texture
    Sprite(RPASS_GUI_2D, nullptr, 400, 400, 200, 200, Color(1, 1, 0, 1), BM_Add); // another blend mode
    Frame();
    // Three groups: the three white-texture sprites, the red-texture sprite, and the untextured
    // additive quad. The five objects give 10 triangles.
    EXPECT_EQ(m_Renderer->m_LastDrawCalls, 3) << "one per texture and blend mode";
    EXPECT_EQ(m_Renderer->m_LastObjects, 5);
    EXPECT_EQ(m_Renderer->m_LastTriangles, 10);
    ExpectPixel(25, 25, Red, "own colour in the run");
    ExpectPixel(125, 25, Green, "own colour in the run");
    ExpectPixel(225, 25, {0, 0, 128}, "own alpha in the run");
    ExpectPixel(25, 125, Red, "other texture");
    ExpectPixel(125, 125, Yellow, "additive");

    // With run merging off, each of the five objects takes its own call.
    m_Renderer->GetRenderPassByName("GUI2D")->m_MergeRuns = false;
    Frame();
    EXPECT_EQ(m_Renderer->m_LastDrawCalls, 5);
    ExpectPixel(125, 25, Green, "drawn alone");
}

TEST_F(RendererPixelTest, ObjectsLiveAsLongAsTheyAreMeantTo)
{
    CTexture* red = MakeTexture({255, 0, 0, 255});
    RenderObject* gone = Sprite(RPASS_BACK_2D, red, 0, 0, 400, 400);
    // The released object goes to the free list before any frame draws it.
    m_Renderer->ReleaseRenderObject(gone);
    // The last argument marks the sprite as immediate: drawn in this frame only.
    Sprite(RPASS_GUI_2D, red, 600, 0, 200, 200, Color(1, 1, 1, 1), BM_Alpha, true); // px 150..200
    Frame();
    ExpectPixel(50, 50, Black, "created and released in one frame: never drawn");
    ExpectPixel(175, 25, Red, "an immediate object is drawn in its frame");
    EXPECT_EQ(m_Renderer->m_LastDrawCalls, 1);
    const auto& free = m_Renderer->GetFreeRenderObjects();
    EXPECT_NE(std::find(free.begin(), free.end(), gone), free.end());

    Frame();
    ExpectPixel(175, 25, Black, "and gone in the next");
    EXPECT_EQ(m_Renderer->m_LastDrawCalls, 0);
    // After the immediate object has expired, every render object is on the free list again.
    EXPECT_EQ(m_Renderer->GetFreeRenderObjects().size(), m_Renderer->GetRenderObjects().size());
}

TEST_F(RendererPixelTest, FadeDarkensEverythingForOneFrame)
{
    Sprite(RPASS_BACK_2D, nullptr, 0, 0, 1024, 768, Color(1, 0, 0, 1), BM_Disabled);
    // A fade of 0.5 over opaque red reads 255 x 0.5 ≈ 128. The next frame reads full red again.
    m_Renderer->FadeScreen(0.5f);
    Frame();
    ExpectPixel(128, 96, {128, 0, 0}, "half faded");
    Frame();
    ExpectPixel(128, 96, Red, "the fade quad lived one frame");
}
}

// Headless runs without pixels tick the renderer without a context.
TEST(RendererHeadlessTest, FramesRunWithoutAContext)
{
    // With no host the renderer cannot draw. A full frame still runs: no draw calls, no queued
    // screenshot, and a pixel read fails.
    CFakeSystemServices system;
    CRenderer renderer;
    EXPECT_FALSE(renderer.CanDraw());
    renderer.Initialize();
    renderer.CreateStandardRenderPasses();
    RenderObject* kept = renderer.AddSprite(RPASS_GUI_2D, nullptr, Vector3(), Vector3(10, 10, 1), Vector3(), Vector3(),
                                            Color(1, 1, 1, 1), BM_Alpha, false);
    renderer.AddSprite(RPASS_GUI_2D, nullptr, Vector3(), Vector3(10, 10, 1), Vector3(), Vector3(), Color(1, 1, 1, 1),
                       BM_Alpha, true);
    renderer.FadeScreen(1.0f);
    renderer.BeginRender();
    renderer.RenderAllPasses();
    renderer.EndRender();
    renderer.SaveScreenshot("never.png");
    EXPECT_EQ(renderer.GetNumPendingScreenshots(), 0u);
    EXPECT_EQ(renderer.m_DrawCalls, 0);
    const auto& listed = renderer.GetRenderPassByName("GUI2D")->m_Objects;
    // Only the non-immediate sprite remains listed in GUI2D after EndRender.
    ASSERT_EQ(listed.size(), 1u) << "the immediate object went at the end of the frame";
    EXPECT_EQ(listed.front(), kept);
    unsigned char rgb[3];
    EXPECT_FALSE(RenderServices().ReadPixel(1, 1, rgb));
}
