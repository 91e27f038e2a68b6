/*
 * Implements the scene's render-services interface by forwarding calls to one CRenderer held by
 * reference. Scene code can reach passes, render objects, cameras, fades and screenshots without
 * seeing the renderer. Camera calls take a plain node and act only when it casts to CCamera; a
 * rotation for any other node goes to the interface's own behaviour. Statistics, the fade target
 * and the flush delay are written straight into renderer fields.
 */
#include "render/RenderServices.h"

#include "render/Camera.h"
#include "render/RenderObject.h"
#include "render/RenderPass.h"
#include "render/Renderer.h"
#include "render/Viewport.h"
#include "resources/Texture.h"

#include <cmath>

CRenderPass* CRenderServices::GetRenderPass(unsigned short mask) { return m_Renderer.GetRenderPass(mask); }

// A pass counts as perspective exactly when it has a camera assigned; a null pass never does.
bool CRenderServices::IsPerspectivePass(const CRenderPass* pass) { return pass && pass->m_Camera; }

Vector3 CRenderServices::ScreenToPass(const CRenderPass* pass, const Vector3& windowPosition)
{
    // Without a pass, viewport 0 converts the position; if that viewport is also missing, the
    // window position comes back unchanged.
    const CViewport* viewport = pass ? pass->GetViewport() : m_Renderer.GetViewport(0);
    return viewport ? viewport->ScreenToView(windowPosition) : windowPosition;
}

void CRenderServices::UpdateAllPasses()
{
    for (CRenderPass* pass : m_Renderer.GetRenderPasses())
        pass->Update(true);
}

RenderObject* CRenderServices::CreateRenderObject(CNode* owner, unsigned short passes, bool immediate, bool paused)
{
    // Always created with insertion requested, so the object waits in the insert queue until the
    // next frame processes it.
    RenderObject* object = m_Renderer.CreateRenderObject(passes, immediate, false);
    object->m_Owner = owner;
    // Set after CreateRenderObject has reset the object, so the reset cannot clear it.
    if (paused)
        object->m_Flags |= RenderObject::RF_NoRenderTarget;
    return object;
}

void CRenderServices::UpdateRenderObject(RenderObject* object) { m_Renderer.UpdateRenderObject(object); }

void CRenderServices::ReleaseRenderObject(RenderObject* object) { m_Renderer.ReleaseRenderObject(object); }

void CRenderServices::DropStaleRenderObjects() { m_Renderer.DropStaleRenderObjects(); }

void CRenderServices::ResetStatistics()
{
    // Clears both the current and the last frame's counters, so statistics read zero until a frame
    // has been counted again.
    m_Renderer.m_Triangles = m_Renderer.m_DrawCalls = m_Renderer.m_Objects = 0;
    m_Renderer.m_LastTriangles = m_Renderer.m_LastDrawCalls = m_Renderer.m_LastObjects = 0;
}

void CRenderServices::AssignDefaultCamera(CNode* camera)
{
    // A node that is not a camera casts to null. Passing one therefore clears the camera of every
    // pass that uses the default camera.
    CCamera* asCamera = Cast<CCamera>(camera);
    for (CRenderPass* pass : m_Renderer.GetRenderPasses())
        if (pass->m_UsesDefaultCamera)
            pass->m_Camera = asCamera;
}

void CRenderServices::SetCameraLens(CNode* camera, float fov, float nearPlane, float farPlane)
{
    if (CCamera* asCamera = Cast<CCamera>(camera))
    {
        asCamera->m_FOV = fov;
        asCamera->m_NearClipPlane = nearPlane;
        asCamera->m_FarClipPlane = farPlane;
    }
}

void CRenderServices::UpdateCameraView(CNode* camera)
{
    if (CCamera* asCamera = Cast<CCamera>(camera))
        asCamera->UpdateViewMatrix();
}

void CRenderServices::SetCameraRotation(CNode* camera, float pitch, float yaw)
{
    if (CCamera* asCamera = Cast<CCamera>(camera))
        asCamera->SetRotation(pitch, yaw);
    else
        IRenderServices::SetCameraRotation(camera, pitch, yaw);
}

void CRenderServices::FadeScreen(float alpha) { m_Renderer.FadeScreen(alpha); }

void CRenderServices::SetFadeTarget(float target) { m_Renderer.m_FadeTarget = target; }

void CRenderServices::SaveScreenshotsToDisc() { m_Renderer.SaveScreenshotsToDisc(); }

bool CRenderServices::IsThumbnailMode() { return m_Renderer.m_ThumbnailMode; }

void CRenderServices::DrawCursor(CResource* resource, const Vector3& windowPosition)
{
    CTexture* texture = Cast<CTexture>(resource);
    // Prefers the full-screen pass and falls back to "Debug2D". Nothing is drawn when neither pass
    // exists or the resource is not a texture.
    CRenderPass* pass = m_Renderer.GetRenderPassByName("FullScreen2D");
    if (!pass)
        pass = m_Renderer.GetRenderPassByName("Debug2D");
    if (!texture || !pass)
        return;
    const Vector3 at = pass->GetViewport() ? pass->GetViewport()->ScreenToView(windowPosition) : windowPosition;
    // The cursor is drawn at the texture's pixel size with a zero pivot at z 0.
    const Vector3 size(float(texture->GetWidth()), float(texture->GetHeight()), 1.0f);
    // The last argument makes the sprite immediate, so it lives one frame and the cursor must be
    // drawn again every frame.
    RenderObject* object = m_Renderer.AddSprite(pass->m_Id, texture, Vector3(at.x, at.y, 0.0f), size, Vector3(),
                                                Vector3(), Color(1, 1, 1, 1), BM_Alpha, true);
    if (object)
        object->m_Depth = 32000;
}

// Only arms the renderer's flush delay with 3; nothing is read or drawn here.
void CRenderServices::BeginHitProxyPick() { m_Renderer.m_FlushDelay = 3; }

bool CRenderServices::ReadPixel(int x, int y, unsigned char rgb[3])
{
    // Fails without a GL context or without passes. It reads from the first pass in list order,
    // which after ReorderRenderPasses is the lowest-priority one.
    if (!m_Renderer.CanDraw() || m_Renderer.GetRenderPasses().empty())
        return false;
    const Color c = m_Renderer.GetRenderPasses().front()->GetPixelColor(x, y);
    // Each channel is scaled to 0..255 and rounded; for example 0.5 gives 127.5, which lround
    // turns into 128.
    rgb[0] = (unsigned char)std::lround(c.r * 255.0f);
    rgb[1] = (unsigned char)std::lround(c.g * 255.0f);
    rgb[2] = (unsigned char)std::lround(c.b * 255.0f);
    return true;
}

void CRenderServices::DrawSnapGrid(const Vector2& spacing)
{
    CRenderPass* pass = m_Renderer.GetRenderPassByName("Main3D");
    // Gives up for a non-positive spacing or when the visible minimum lies right of the maximum,
    // meaning there are no visible bounds.
    if (!pass || spacing.x <= 0.0f || spacing.y <= 0.0f || pass->m_VisibleMin.x > pass->m_VisibleMax.x)
        return;
    const Vector3& lo = pass->m_VisibleMin;
    const Vector3& hi = pass->m_VisibleMax;
    // A grid finer than the screen can show is noise; so is one with thousands of lines.
    if ((hi.x - lo.x) / spacing.x > 200.0f || (hi.y - lo.y) / spacing.y > 200.0f)
        return;
    std::vector<Vector3> points;
    // Starts at the multiple of the spacing at or below the left edge. For example, lo.x -3.5 with
    // spacing 2 gives floor(-1.75) = -2, so the first line is at -4. Each x adds one vertical
    // segment from lo.y to hi.y.
    for (float x = std::floor(lo.x / spacing.x) * spacing.x; x <= hi.x; x += spacing.x)
    {
        points.emplace_back(x, lo.y, 0.0f);
        points.emplace_back(x, hi.y, 0.0f);
    }
    // The same for the horizontal lines, each spanning lo.x to hi.x.
    for (float y = std::floor(lo.y / spacing.y) * spacing.y; y <= hi.y; y += spacing.y)
    {
        points.emplace_back(lo.x, y, 0.0f);
        points.emplace_back(hi.x, y, 0.0f);
    }
    // AddLines reads the points as pairs, one segment each, and draws them for this frame in white
    // at quarter alpha.
    m_Renderer.AddLines(pass->m_Id, points, Color(1.0f, 1.0f, 1.0f, 0.25f));
}
