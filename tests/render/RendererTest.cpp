// The renderer's passes and its pool of render objects.
#include "RenderTestSupport.h"

#include "core/math/Matrix.h"
#include "render/GfxDriver.h"
#include "render/RenderObject.h"
#include "render/RenderPass.h"
#include "render/Renderer.h"
#include "render/TriangleBuffer.h"
#include "resources/FrameCounter.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"

using namespace RenderTest;

namespace
{
// Uses a bare CRenderer with no driver. Back2D (priority 50) is created before Main3D (priority
// 100), so they receive ids 1 and 2.
class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Back = m_Renderer.CreateRenderPass("Back2D", m_BackId, 50);
        m_Main = m_Renderer.CreateRenderPass("Main3D", m_MainId, 100);
    }
    // Does a linear search of the pass's object list.
    bool Listed(CRenderPass* pass, RenderObject* object) const
    {
        return std::find(pass->m_Objects.begin(), pass->m_Objects.end(), object) != pass->m_Objects.end();
    }
    bool IsFree(RenderObject* object) const
    {
        const auto& free = m_Renderer.GetFreeRenderObjects();
        return std::find(free.begin(), free.end(), object) != free.end();
    }
    // One frame's bookkeeping around the drawing.
    void Frame()
    {
        // Pending inserts and releases are handled before destroyed objects are released. The
        // immediate-object test depends on this order: the first call lists the object and the
        // second drops it.
        m_Renderer.ProcessPendingObjects();
        m_Renderer.ReleaseDestroyedRenderObject();
    }

    CRenderer m_Renderer;
    unsigned short m_BackId = 0, m_MainId = 0;
    CRenderPass* m_Back = nullptr;
    CRenderPass* m_Main = nullptr;
};
}

TEST_F(RendererTest, PassesGetOneBitEachAndAreFoundByMaskAndName)
{
    EXPECT_EQ(m_BackId, 1);
    EXPECT_EQ(m_MainId, 2);
    unsigned short gui = 0, early = 0;
    CRenderPass* guiPass = m_Renderer.CreateRenderPass("GUI2D", gui, 100);
    CRenderPass* earlyPass = m_Renderer.CreateRenderPass("Early", early, 10);
    EXPECT_EQ(gui, 4);
    EXPECT_EQ(early, 8);
    EXPECT_EQ(m_Renderer.GetRenderPass(0), nullptr);
    // Mask 2 | 4 matches both Main3D and GUI2D, and the result is Main3D; a mask of 0 matches no
    // pass.
    EXPECT_EQ(m_Renderer.GetRenderPass(2 | 4), m_Main);
    EXPECT_EQ(m_Renderer.GetRenderPassByName("GUI2D"), guiPass);
    EXPECT_EQ(m_Renderer.GetRenderPassByName("Nowhere"), nullptr);

    // Sorts by ascending priority and keeps ties stable, giving 10, 50, 100, 100 with Main3D
    // before GUI2D.
    m_Renderer.ReorderRenderPasses();
    const std::vector<CRenderPass*> expected = {earlyPass, m_Back, m_Main, guiPass};
    EXPECT_EQ(m_Renderer.GetRenderPasses(), expected) << "equal priorities keep their creation order";

    // Uses up the remaining bits. The next creation then returns null, sets the id to 0 and logs
    // the pass name.
    for (unsigned i = 4; i < CRenderer::MaxPasses; ++i)
    {
        unsigned short id = 0;
        ASSERT_NE(m_Renderer.CreateRenderPass("P" + std::to_string(i), id, 1), nullptr);
        EXPECT_EQ(id, 1u << i);
    }
    unsigned short overflow = 99;
    EXPECT_EQ(m_Renderer.CreateRenderPass("Seventeenth", overflow, 1), nullptr);
    EXPECT_EQ(overflow, 0);
    EXPECT_TRUE(Log().Contains("no room for pass 'Seventeenth'"));
}

TEST_F(RendererTest, ObjectsAreInsertedAtTheNextFrameIntoEveryPassOfTheirMask)
{
    // Until the next Frame the object is only flagged RF_WaitingInsert and appears in no pass.
    RenderObject* both = m_Renderer.CreateRenderObject(m_BackId | m_MainId, false, false);
    EXPECT_EQ(both->m_Flags, RenderObject::RF_WaitingInsert);
    EXPECT_FALSE(Listed(m_Back, both));
    Frame();
    EXPECT_TRUE(Listed(m_Back, both));
    EXPECT_TRUE(Listed(m_Main, both));
    EXPECT_EQ(both->m_Flags, 0);

    // The third argument is noInsert: the object is pooled but never listed.
    RenderObject* unlisted = m_Renderer.CreateRenderObject(m_BackId, false, true);
    Frame();
    EXPECT_FALSE(Listed(m_Back, unlisted)) << "noInsert";

    // A changed sort key takes effect after the update, from the next frame.
    RenderObject* later = m_Renderer.CreateRenderObject(m_BackId, false, false);
    // Back keeps its objects ordered by m_Depth, lowest first. At depth 5 the object sits last,
    // and at -5 it moves to the front, but only after the update and a frame.
    later->m_Depth = 5;
    Frame();
    EXPECT_EQ(m_Back->m_Objects.back(), later);
    later->m_Depth = -5;
    EXPECT_EQ(m_Back->m_Objects.back(), later) << "no re-sort on its own";
    // Removes the object from its passes at once and queues it for insertion again.
    m_Renderer.UpdateRenderObject(later);
    EXPECT_FALSE(Listed(m_Back, later));
    Frame();
    EXPECT_EQ(m_Back->m_Objects.front(), later);
}

TEST_F(RendererTest, ReleasedObjectsAreRecycledAndNeverDrawnWhenReleasedBeforeInsertion)
{
    RenderObject* quick = m_Renderer.CreateRenderObject(m_BackId, false, false);
    // Releasing before insertion means ProcessPendingObjects skips the insert and frees the object
    // directly; the later release step does not free it a second time.
    m_Renderer.ReleaseRenderObject(quick);
    m_Renderer.ProcessPendingObjects();
    EXPECT_FALSE(Listed(m_Back, quick)) << "created and released in one frame: never drawn";
    EXPECT_TRUE(IsFree(quick));
    m_Renderer.ReleaseDestroyedRenderObject();
    EXPECT_EQ(m_Renderer.GetFreeRenderObjects().size(), 1u) << "freed once";

    // Takes the object back from the free list, resets its passes and flags, and keeps the pool at
    // one object.
    RenderObject* reused = m_Renderer.CreateRenderObject(m_MainId, false, false);
    EXPECT_EQ(reused, quick) << "the free list is reused";
    EXPECT_EQ(reused->m_Passes, m_MainId);
    EXPECT_EQ(reused->m_Flags, RenderObject::RF_WaitingInsert);
    EXPECT_EQ(m_Renderer.GetRenderObjects().size(), 1u);

    Frame();
    // Owned data is marked by flags, and the release at the next frame frees it and nulls the
    // pointers.
    reused->m_Matrix = new Matrix();
    reused->m_Flags |= RenderObject::RF_OwnsMatrix;
    reused->m_Vertices = new unsigned char[12];
    reused->m_OwnFlags |= RenderObject::ROF_OwnsVertices;
    m_Renderer.ReleaseRenderObject(reused);
    // The second release finds the object already pending, so only one release is queued.
    m_Renderer.ReleaseRenderObject(reused); // twice does nothing more
    EXPECT_EQ(m_Renderer.GetPendingReleases().size(), 1u);
    EXPECT_TRUE(Listed(m_Main, reused)) << "still listed until the next frame";
    Frame();
    EXPECT_FALSE(Listed(m_Main, reused));
    EXPECT_EQ(reused->m_Matrix, nullptr) << "owned data freed";
    EXPECT_EQ(reused->m_Vertices, nullptr);
    // A released object is not queued for insertion again.
    m_Renderer.UpdateRenderObject(reused);
    EXPECT_TRUE(m_Renderer.GetPendingInserts().empty()) << "a released object is not re-inserted";
}

TEST_F(RendererTest, ImmediateObjectsLiveOneFrame)
{
    // The second argument is immediate: the object is listed at once and released by the same
    // frame's release step, without a pending release.
    RenderObject* once = m_Renderer.CreateRenderObject(m_BackId, true, false);
    m_Renderer.ProcessPendingObjects();
    EXPECT_TRUE(Listed(m_Back, once)) << "drawn this frame";
    m_Renderer.ReleaseDestroyedRenderObject();
    EXPECT_FALSE(Listed(m_Back, once));
    EXPECT_TRUE(IsFree(once));
    EXPECT_TRUE(m_Renderer.GetPendingReleases().empty());
}

TEST_F(RendererTest, ScratchBuffersAreHandedOutOncePerFrame)
{
    // Buffers are handed out per frame number. Within frame 7 each request gets a fresh buffer,
    // and frame 8 reuses the first one after clearing it.
    GFrameNr = 7;
    TriangleBuffer* first = m_Renderer.GetTriangleBuffer();
    first->AddVertex(1, 2, 3);
    TriangleBuffer* second = m_Renderer.GetTriangleBuffer();
    EXPECT_NE(first, second);
    GFrameNr = 8;
    EXPECT_EQ(m_Renderer.GetTriangleBuffer(), first);
    EXPECT_FALSE(first->IsValid()) << "cleared on reuse";
    // Resets the global frame number so later tests do not see this frame.
    GFrameNr = 0;
}

namespace
{
// Publishes the fixture's driver through the global GfxDriver before the renderer exists. TearDown
// reverses this, dropping the renderer before the global and the GL objects.
class RendererTargetTest : public GfxFixture
{
protected:
    void SetUp() override
    {
        GfxFixture::SetUp();
        // A skipped base SetUp leaves no driver, so the renderer is not created.
        if (IsSkipped())
            return;
        GfxDriver = m_Driver.get();
        m_Renderer = std::make_unique<CRenderer>();
    }
    void TearDown() override
    {
        m_Renderer.reset();
        GfxDriver = nullptr;
        GfxFixture::TearDown();
    }
    std::unique_ptr<CRenderer> m_Renderer;
};
}

TEST_F(RendererTargetTest, TargetsAreRegisteredClearedWhenBoundAndBoundOnce)
{
    if (!m_Driver->IsFrameBufferSupported())
        GTEST_SKIP() << "the context has no frame-buffer objects";
    // Target indices follow creation order, and each target's texture is registered with the
    // resource manager under its name.
    EXPECT_EQ(m_Renderer->CreateRenderTarget(32, GTF_RGBA, "rt:shadows", true), 0);
    EXPECT_EQ(m_Renderer->CreateRenderTarget(16, GTF_RGBA, "rt:plain", false), 1);
    RenderTarget* shadows = m_Renderer->GetRenderTarget(0);
    ASSERT_NE(shadows, nullptr);
    EXPECT_EQ(GResourceManager->FindResource("rt:shadows"), shadows->m_Texture);
    EXPECT_EQ(shadows->m_Name, "rt:shadows");

    m_Driver->Clear(Gfx::ColorBufferBit, Color(0, 0, 0, 1));
    m_Renderer->SetRenderTarget(0);
    EXPECT_EQ(m_Renderer->GetCurrentRenderTarget(), 0);
    // The screen was cleared to black, so red and blue at 255 show that binding target 0 cleared
    // it.
    const RGB cleared = ReadPixel(4, 4);
    EXPECT_EQ(cleared.r, 255) << Describe(cleared);
    EXPECT_EQ(cleared.b, 255) << Describe(cleared);
    // An unchanged driver call count shows that binding the current target again does nothing.
    const unsigned long calls = m_Driver->GetCallCount();
    m_Renderer->SetRenderTarget(0);
    EXPECT_EQ(m_Driver->GetCallCount(), calls) << "already bound";

    // A negative index returns to the screen (-1). The viewport is reset before the screen pixel
    // is read.
    m_Renderer->SetRenderTarget(-5);
    EXPECT_EQ(m_Renderer->GetCurrentRenderTarget(), -1);
    m_Driver->SetViewport(0, 0, Size, Size);
    EXPECT_EQ(ReadPixel(4, 4).r, 0) << "the screen was left alone";
    // A missing index leaves the screen bound and logs the index.
    m_Renderer->SetRenderTarget(9);
    EXPECT_EQ(m_Renderer->GetCurrentRenderTarget(), -1);
    EXPECT_TRUE(Log().Contains("render target 9 does not exist"));
}

TEST_F(RendererTargetTest, WithoutFrameBuffersThereAreNoTargets)
{
    // A driver initialised without a host offers no frame buffers. The global is repointed because
    // the previous driver was just destroyed.
    m_Driver = std::make_unique<CGfxDriverGL>();
    m_Driver->Initialize(nullptr, nullptr);
    GfxDriver = m_Driver.get();
    EXPECT_EQ(m_Renderer->CreateRenderTarget(512, GTF_RGBA, "rt:shadows", true), -1);
    m_Renderer->SetRenderTarget(0);
    EXPECT_EQ(m_Renderer->GetCurrentRenderTarget(), -1);
}
