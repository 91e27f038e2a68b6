// The renderer's frame: set-up, the pass loop, the fade and screenshots.
#include "render/Renderer.h"

#include "core/Check.h"
#include "files/FileManager.h"
#include "render/GfxDriver.h"
#include "render/RenderObject.h"
#include "render/RenderPass.h"
#include "render/SpriteBatch.h"
#include "render/Viewport.h"
#include "resources/Image.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"
#include "scene/World.h"
#include "scene/WorldServices.h"

#include <algorithm>
#include <filesystem>

// Drawing needs both a driver and a live context; the frame methods below use this as their gate.
bool CRenderer::CanDraw() const { return GfxDriver && GfxDriver->HasContext(); }

// Fits the first viewport to the device resolution in reference units and in pixels alike, so the
// two match until changed. The driver is told the longer side, 1024 for a 1024 x 768 device.
// m_Viewports must hold at least one viewport, since front() is used unchecked.
void CRenderer::Initialize()
{
    const Vector2 device = SystemServices().GetDeviceResolution();
    CViewport* viewport = m_Viewports.front();
    viewport->m_RefSize = device;
    viewport->SetViewRect(0, 0, int(device.x), int(device.y));
    if (GfxDriver)
        GfxDriver->SetDeviceWidth(unsigned(std::max(device.x, device.y)));
    // The m_NoTexture guard means a second Initialize does not fetch the placeholder again.
    if (GResourceManager && !m_NoTexture)
    {
        // A placeholder for missing textures; the game works without it.
        m_NoTexture = GResourceManager->GetResource<CTexture>("notex");
        if (m_NoTexture)
            m_NoTexture->SetFlag(CResource::RF_Permanent);
    }
}

// Keeps the previous frame's triangle, draw call and object counts, then starts the new counts at
// zero, so the m_Last values always describe a whole frame.
void CRenderer::BeginRender()
{
    m_LastTriangles = m_Triangles;
    m_LastDrawCalls = m_DrawCalls;
    m_LastObjects = m_Objects;
    m_Triangles = m_DrawCalls = m_Objects = 0;
    if (GfxDriver)
        GfxDriver->SetThumbnailMode(m_ThumbnailMode);
}

// Falls back to opaque black when no world is loaded.
Color CRenderer::BackgroundColor() const { return GWorld ? GWorld->m_ClearColor : Color(0, 0, 0, 1); }

// The outer loop runs over target slots and the inner one over passes, so passes are drawn grouped
// by target index, in target order, and within a target in pass-list order. A pass with no objects
// is skipped, so a target nobody draws into is never bound.
void CRenderer::RenderTargetPasses()
{
    bool bound = false;
    for (size_t target = 0; target < m_RenderTargets.size(); ++target)
        for (CRenderPass* pass : m_RenderPasses)
        {
            if (pass->m_RenderTarget != int(target) || pass->m_Objects.empty())
                continue;
            SetRenderTarget((signed char)target);
            bound = true;
            pass->Update(false);
            // m_RenderingToTarget is true only while Render runs, so code reached from it can tell
            // it is drawing off-screen.
            m_RenderingToTarget = true;
            pass->Render();
            m_RenderingToTarget = false;
        }
    // Returns to the screen (-1) only if some pass bound a target and one is still bound.
    if (bound && m_CurrentRenderTarget >= 0)
        SetRenderTarget(-1);
}

void CRenderer::RenderAllPasses()
{
    // Pending objects are taken in before the CanDraw check, so this happens even on frames where
    // nothing can be drawn.
    ProcessPendingObjects();
    if (CanDraw())
    {
        if (!m_NoFrameBuffer && m_RenderTargetsThisFrame)
            RenderTargetPasses();
        // With m_ToggleRenderTargets set, the flag flips after every frame, so target passes run
        // on alternate frames: drawn, skipped, drawn.
        if (m_ToggleRenderTargets)
            m_RenderTargetsThisFrame = !m_RenderTargetsThisFrame;
        // The depth buffer is cleared along with colour only while the software cursor is on.
        const bool depth = SystemServices().IsSoftwareCursor();
        GfxDriver->Clear(Gfx::ColorBufferBit | (depth ? Gfx::DepthBufferBit : 0u), BackgroundColor());
        for (CRenderPass* pass : m_RenderPasses)
        {
            if (pass->m_Disabled)
                continue;
            // m_CurrentPass names the pass being drawn during the loop and is null outside it.
            m_CurrentPass = pass;
            pass->Update(false);
            pass->m_Rendering = true;
            pass->Render();
            pass->m_Rendering = false;
        }
        m_CurrentPass = nullptr;
    }
    // A batch is good for one frame; its object goes with this frame's releases.
    for (CRenderPass* pass : m_RenderPasses)
        if (pass->m_Batch && pass->m_Batch->m_RenderObject)
        {
            // Every object of the pass loses its batched mark before the batch object is dropped;
            // this runs even on frames where nothing was drawn.
            for (RenderObject* object : pass->m_Objects)
                object->m_Flags &= uint8_t(~RenderObject::RF_Batched);
            pass->m_Batch->m_RenderObject = nullptr;
        }
    // Destroyed objects are released last, after every pass is done with them.
    ReleaseDestroyedRenderObject();
}

void CRenderer::EndRender()
{
    if (!CanDraw())
        return;
    GfxDriver->ResetState();
    if (SystemServices().IsSoftwareCursor())
    {
        // With the software cursor on, the first m_FlushDelay frames skip the flush and count the
        // delay down by one each; a delay of 2 skips two frames and flushes from the third on.
        if (m_FlushDelay > 0)
            --m_FlushDelay;
        else
            GfxDriver->Flush();
    }
}

// ---------------------------------------------------------------------------------------------------
// Fade and screenshots
// ---------------------------------------------------------------------------------------------------

void CRenderer::FadeScreen(float alpha)
{
    CRenderPass* pass = GetRenderPassByName("Debug2D");
    // Without a pass named "Debug2D" no fade is drawn.
    if (!pass)
        return;
    // A pass without a viewport is covered at a fixed 1024 x 768 size.
    const Vector2 ref = pass->GetViewport() ? pass->GetViewport()->m_RefSize : Vector2(1024.0f, 768.0f);
    RenderObject* quad = AddSprite(pass->m_Id, nullptr, Vector3(), Vector3(ref.x, ref.y, 1.0f), Vector3(), Vector3(),
                                   Color(0, 0, 0, alpha), BM_Alpha, true);
    if (quad)
        quad->m_Depth = 32000;
}

// Each call closes a share of the remaining gap. With current 0, target 1 and step 0.05 the gain
// is 0.2, giving 0.2 and then 0.36. At step 0.25 the fade lands on the target in one call.
void CRenderer::UpdateFade(float step) { m_FadeCurrent += (m_FadeTarget - m_FadeCurrent) * step * 4.0f; }

void CRenderer::SaveScreenshot(const std::string& fileName)
{
    VESK_CHECK(CanDraw(), "CRenderer: no screenshot '%s' without an OpenGL context", fileName.c_str());
    CRenderPass* pass = GetRenderPassByName("Final2D");
    const CViewport* viewport = pass ? pass->GetViewport() : m_Viewports.front();
    // The pixels the viewport covers: with a scaled viewport the reference size would reach past
    // the picture.
    const int width = viewport->m_Width, height = viewport->m_Height;
    auto image = std::make_unique<Image>();
    VESK_CHECK(width > 0 && height > 0 && image->Create(unsigned(width), unsigned(height), 4),
               "CRenderer: no screenshot '%s' of a %d x %d viewport", fileName.c_str(), width, height);
    // The viewport's y counts from the top and GL's from the bottom. On a 768-pixel device, a
    // viewport at y 100 that is 200 high is read from row 768 - 100 - 200 = 468.
    const int deviceHeight = int(SystemServices().GetDeviceResolution().y);
    GfxDriver->ReadPixels(viewport->m_X, deviceHeight - viewport->m_Y - height, width, height, Gfx::RGBA,
                          Gfx::UnsignedByte, image->GetData());
    // The image leaves its unique_ptr here. The pending list owns it until SaveScreenshotsToDisc,
    // and the name list is pushed next so the two stay index-aligned.
    m_PendingScreenshots.push_back(image.release());
    m_PendingScreenshotNames.push_back(fileName);
}

// Writes every queued screenshot, empties the queue and returns how many files were saved. Each
// image is freed by its unique_ptr whether or not its save succeeds.
unsigned CRenderer::SaveScreenshotsToDisc()
{
    unsigned written = 0;
    for (size_t i = 0; i < m_PendingScreenshots.size(); ++i)
    {
        std::unique_ptr<Image> image(m_PendingScreenshots[i]);
        const std::string& name = m_PendingScreenshotNames[i];
        // GL reads rows bottom-up.
        image->FlipVertical();
        std::string path = name;
        // A relative name goes under the documents folder when a file manager exists. Absolute
        // names, and every name when there is no file manager, are used as given. An empty name
        // takes the second branch, skips the save and is only logged.
        if (GFileManager && !name.empty() && name[0] != '/')
            path = GFileManager->GetDocumentsFilePath("%s", name.c_str());
        else
        {
            // The file manager makes missing folders; without one we do.
            std::error_code error;
            // A folder-creation failure is kept in error and not reported; a failed save below
            // logs instead.
            const std::filesystem::path parent = std::filesystem::path(path).parent_path();
            if (!parent.empty())
                std::filesystem::create_directories(parent, error);
        }
        if (!path.empty() && image->Save(path.c_str()))
            ++written;
        else
            VeskLog(LOG_General, "CRenderer: screenshot '%s' could not be written", name.c_str());
    }
    m_PendingScreenshots.clear();
    m_PendingScreenshotNames.clear();
    return written;
}
