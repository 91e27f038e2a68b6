/*
 * Draws one pass's sorted list of render objects through the global driver and renderer. Update
 * builds the projection: either a perspective frustum from the camera, which also refreshes the
 * culling frustum and visible rectangle, or an orthographic one over the viewport's reference
 * size. It keeps a rotation-free copy for render targets and screen maths. Render loads the
 * matrices and builds the batch, then walks the list once, drawing clipped objects singly and
 * trying quad-list merges and mergeable runs before falling back to single draws. Update should
 * run before Render and before the screen conversions, which read m_Projection,
 * m_ProjectionNoRotation and the camera's view matrix.
 */
#include "render/RenderPass.h"

#include "render/RenderBatch_internal.h"

#include "render/Camera.h"
#include "render/GfxDriver.h"
#include "render/RenderObject.h"
#include "render/RenderObjectSetup.h"
#include "render/Renderer.h"
#include "render/SpriteBatch.h"
#include "render/Viewport.h"
#include "scene/Node.h"
#include "scene/WorldServices.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

Vector2 RefSize(const CViewport* viewport)
{
    // A viewport nobody sized yet still gives a finite projection.
    if (!viewport || viewport->m_RefSize.x <= 0.0f || viewport->m_RefSize.y <= 0.0f)
        return Vector2(1024.0f, 768.0f);
    return viewport->m_RefSize;
}

bool RenderingToTarget() { return GRenderer && GRenderer->IsRenderingToTarget(); }
// Both helpers are false without a renderer; a target index below 0 means no target is bound.
bool TargetBound() { return GRenderer && GRenderer->GetCurrentRenderTarget() >= 0; }
}

CViewport* CRenderPass::GetViewport() const
{
    if (m_Viewport)
        return m_Viewport;
    // A pass without its own viewport uses the renderer's first one, or none.
    return GRenderer ? GRenderer->GetViewport(0) : nullptr;
}

// Without a camera the view is the identity.
const Matrix& CRenderPass::GetViewMatrix() const { return m_Camera ? m_Camera->m_ViewMatrix : IdentityMatrix; }

// ---------------------------------------------------------------------------------------------------
// Projection
// ---------------------------------------------------------------------------------------------------

void CRenderPass::Update(bool force)
{
    // An empty pass skips the work unless forced, so its projection stays as it was at the last
    // update.
    if (m_Objects.empty() && !force)
        return;
    const CViewport* viewport = GetViewport();
    const Vector2 ref = RefSize(viewport);
    Matrix projection;
    if (m_Camera)
    {
        // The transform updates first so that the view matrix is built from the current position.
        if (CTransform* transform = m_Camera->GetTransform())
            transform->Update();
        m_Camera->UpdateViewMatrix();
        m_Aspect = ref.x / ref.y;
        const float nearPlane = m_Camera->m_NearClipPlane, farPlane = m_Camera->m_FarClipPlane;
        // f is the half-height of the near plane. Example: a FOV of 90 and a near plane of 1 give
        // f = 1; with a 1024x768 reference g = 1.333, so the frustum spans -1.333..1.333 by -1..1
        // at the near plane.
        const float f = std::tan(m_Camera->m_FOV * 0.5f * kDegreesToRadians) * nearPlane;
        const float g = m_Aspect * f;
        projection = Matrix::MakeFrustum(-g, g, -f, f, nearPlane, farPlane);
        const Matrix viewProjection = projection * m_Camera->m_ViewMatrix;
        // The frustum and visible rectangle come from the unrotated projection, so viewport
        // rotation does not change them.
        m_Frustum.setFrom(viewProjection);
        if (CTransform* transform = m_Camera->GetTransform())
            m_Frustum.setApex(transform->GetWorldPosition());
        UpdateVisibleRect(viewProjection);
        m_Camera->GetCameraVectors(m_Camera->m_Forward, m_Camera->m_Right, m_Camera->m_Up);
    }
    else
        projection = Matrix::MakeOrtho(0.0f, ref.x, ref.y, 0.0f, -10.0f, 10.0f);
    // Only m_Projection turns with the viewport; the rotation-free copy serves render targets and
    // screen conversions.
    m_ProjectionNoRotation = projection;
    const float rotation = viewport ? viewport->m_Rotation : 0.0f;
    m_Projection = Matrix::MakeRotationZ(rotation) * projection;
}

void CRenderPass::UpdateVisibleRect(const Matrix& viewProjection)
{
    // Starts inverted, with min above max, so that a rectangle with no hit stays empty.
    m_VisibleMin = Vector3(3.402823466e+38f, 3.402823466e+38f, 0.0f);
    m_VisibleMax = Vector3(-3.402823466e+38f, -3.402823466e+38f, 0.0f);
    Matrix inverse;
    // A singular view-projection leaves the rectangle empty.
    if (!viewProjection.GetInverse(inverse))
        return;
    // Where the four side edges of the view volume cut the plane z = 0.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& corner : corners)
    {
        const Vector3 a = inverse.ProjectPoint(Vector3(corner[0], corner[1], -1.0f));
        const Vector3 b = inverse.ProjectPoint(Vector3(corner[0], corner[1], 1.0f));
        // An edge parallel to z = 0 never meets the plane and is skipped.
        if (a.z == b.z)
            continue;
        // t = a.z / (a.z - b.z) solves z = 0 on the line through a and b; for example, a.z 10 and
        // b.z -30 give t 0.25. The line is extended when the plane lies outside the near-far
        // range.
        const Vector3 hit = a + (b - a) * (a.z / (a.z - b.z));
        m_VisibleMin.x = std::min(m_VisibleMin.x, hit.x);
        m_VisibleMin.y = std::min(m_VisibleMin.y, hit.y);
        m_VisibleMax.x = std::max(m_VisibleMax.x, hit.x);
        m_VisibleMax.y = std::max(m_VisibleMax.y, hit.y);
    }
}

void CRenderPass::SetActive()
{
    // Same matrix setup as the start of Render, without drawing.
    if (CViewport* viewport = GetViewport())
        viewport->SetActive();
    LoadProjectionMatrix(TargetBound());
    LoadViewMatrix();
}

void CRenderPass::LoadProjectionMatrix(bool toTarget)
{
    if (!GfxDriver)
        return;
    // Render targets use the unrotated projection shifted by m_TargetOffset; the screen gets the
    // rotated one.
    if (!toTarget)
    {
        GfxDriver->SetProjectionMatrix(&m_Projection);
        return;
    }
    // The offset moves the whole picture by the same amount in clip space (a drop shadow).
    const Matrix shifted = Matrix::MakeTranslation(Vector3(m_TargetOffset.x, m_TargetOffset.y, 0.0f)) *
                           m_ProjectionNoRotation;
    GfxDriver->SetProjectionMatrix(&shifted);
}

void CRenderPass::LoadViewMatrix()
{
    if (!GfxDriver)
        return;
    // Without a camera the model-view matrix is reset to null, and SetupForRenderObject later
    // loads each object's own matrix.
    if (m_Camera)
        m_Camera->LoadViewMatrix();
    else
        GfxDriver->SetModelViewMatrix(nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------------

void CRenderPass::Render()
{
    // Without objects, a driver or a renderer nothing is drawn, and the viewport and matrices are
    // left untouched.
    if (m_Objects.empty() || !GfxDriver || !GRenderer)
        return;
    if (CViewport* viewport = GetViewport())
        viewport->SetActive();
    LoadProjectionMatrix(TargetBound());
    LoadViewMatrix();
    // The batch is built before the walk; objects merged into it carry RF_Batched, so IsDrawn
    // skips them.
    BuildBatch();
    const bool toTarget = RenderingToTarget();
    // One flag per listed object, cleared every frame; flagged entries are skipped when the walk
    // reaches them.
    m_QuadListDone.assign(m_Objects.size(), 0);
    // With the clip state reset to none, an unclipped first object issues no scissor call.
    m_AppliedClip = nullptr;
    m_ClipApplied = false;
    for (size_t i = 0; i < m_Objects.size();)
    {
        RenderObject* object = m_Objects[i];
        if (m_QuadListDone[i] || !IsDrawn(object, toTarget))
        {
            ++i;
            continue;
        }
        // Clipped objects (list rows) are drawn one by one: a merged run could span two rectangles.
        const FRect* clip = ClipOf(object);
        ApplyClip(clip);
        if (clip)
        {
            DrawOne(object);
            ++i;
            continue;
        }
        // A nonzero result from DrawQuadLists is the number of objects merged into one call
        // starting here; that count goes to the statistics and only index i advances.
        if (m_MergeRuns && IsQuadListCandidate(*object))
            if (const int merged = DrawQuadLists(i, toTarget))
            {
                GRenderer->m_Objects += merged;
                ++i;
                continue;
            }
        // FindRun returns one past the last object that can share a draw with object i; a run of
        // one falls through to a single draw.
        const size_t end = m_MergeRuns ? FindRun(i, toTarget) : i + 1;
        if (end - i > 1)
        {
            GRenderer->m_Objects += DrawRun(i, end, toTarget);
            i = end;
            continue;
        }
        DrawOne(object);
        ++i;
    }
    // Turns off any rectangle left on by the last clipped object.
    ApplyClip(nullptr);
    // Only while m_Rendering is set are the RF_Batched marks cleared and the batch detached from
    // its render object, so that the next frame starts unmarked.
    if (m_Rendering)
    {
        for (RenderObject* object : m_Objects)
            object->m_Flags &= uint8_t(~RenderObject::RF_Batched);
        if (m_Batch)
            m_Batch->m_RenderObject = nullptr;
    }
}

const FRect* CRenderPass::ClipOf(const RenderObject* object) const
{
    const CNode* owner = object->m_Owner;
    // Scissor clipping applies only in camera-less passes that do not use the default camera and
    // have an unrotated viewport, because the rectangle is mapped straight from reference units to
    // window pixels.
    if (!owner || !owner->GetScissorRect() || m_Camera || m_UsesDefaultCamera)
        return nullptr;
    const CViewport* viewport = GetViewport();
    if (!viewport || viewport->m_Rotation != 0.0f)
        return nullptr;
    return owner->GetScissorRect();
}

void CRenderPass::ApplyClip(const FRect* clip)
{
    // Rows of one list share their rectangle, and the sort keeps them together.
    if (m_ClipApplied == (clip != nullptr) && m_AppliedClip == clip)
        return;
    m_AppliedClip = clip;
    m_ClipApplied = clip != nullptr;
    if (!clip)
    {
        GfxDriver->SetScissor(nullptr);
        return;
    }
    // Reference units of the pass -> window pixels -> GL's bottom-left origin.
    const CViewport& viewport = *GetViewport();
    // Example: a 1024x768 reference shown in a 2048x1536 viewport at (0, 0) gives sx = sy = 2.
    // Clip (10, 20, 100, 50) becomes left 20, top 40, right 220, bottom 140, and with a 1536-pixel
    // window the GL rectangle is (20, 1396, 200, 100). Floor and ceil round outwards so that edge
    // pixels stay inside.
    const float sx = viewport.m_RefSize.x > 0.0f ? float(viewport.m_Width) / viewport.m_RefSize.x : 1.0f;
    const float sy = viewport.m_RefSize.y > 0.0f ? float(viewport.m_Height) / viewport.m_RefSize.y : 1.0f;
    const int left = viewport.m_X + int(std::floor(clip->x * sx));
    const int top = viewport.m_Y + int(std::floor(clip->y * sy));
    const int right = viewport.m_X + int(std::ceil((clip->x + clip->width) * sx));
    const int bottom = viewport.m_Y + int(std::ceil((clip->y + clip->height) * sy));
    // The flip uses the device height, not the viewport's, so viewport m_Y is measured from the
    // window's top.
    const int windowHeight = int(SystemServices().GetDeviceResolution().y);
    const int rect[4] = {left, windowHeight - bottom, right - left, bottom - top};
    GfxDriver->SetScissor(rect);
}

bool CRenderPass::IsDrawn(const RenderObject* object, bool toTarget) const
{
    // Objects already merged into the batch are drawn with it, not here.
    if (object->m_Flags & RenderObject::RF_Batched)
        return false;
    if (const CNode* owner = object->m_Owner)
        if (!owner->IsVisible() || owner->GetAbsoluteTransparency() == 0.0f)
            return false;
    // RF_NoRenderTarget objects are dropped only while drawing into a target.
    return !(toTarget && (object->m_Flags & RenderObject::RF_NoRenderTarget));
}

void CRenderPass::DrawOne(RenderObject* object)
{
    // A failed setup draws nothing and counts nothing.
    if (!SetupForRenderObject(object))
        return;
    GRenderer->m_Triangles += int(DrawRenderObject(*GfxDriver, *object));
    ++GRenderer->m_DrawCalls;
    ++GRenderer->m_Objects;
}

bool CRenderPass::SetupForRenderObject(RenderObject* object)
{
    if (!object || !GfxDriver)
        return false;
    // Objects without an owner are drawn unfaded.
    const float transparency = object->m_Owner ? object->m_Owner->GetAbsoluteTransparency() : 1.0f;
    if (!SetupRenderObject(*GfxDriver, *object, transparency, RenderingToTarget(), m_TargetColor))
        return false;
    // An object without a matrix is drawn in world space.
    const bool worldSpace = (object->m_Flags & RenderObject::RF_WorldSpace) || !object->m_Matrix;
    if (!m_Camera)
        GfxDriver->SetModelViewMatrix(worldSpace ? nullptr : object->m_Matrix);
    else if (worldSpace)
        GfxDriver->SetModelViewMatrix(&m_Camera->m_ViewMatrix);
    else
    {
        // Stored in a member so that the pointer passed to the driver stays valid after this
        // returns.
        m_ModelView = m_Camera->m_ViewMatrix * *object->m_Matrix;
        GfxDriver->SetModelViewMatrix(&m_ModelView);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Screen and world positions
// ---------------------------------------------------------------------------------------------------

Vector3 CRenderPass::CalcScreenPos(const Vector3& world) const
{
    // Without a camera, world coordinates already are screen coordinates.
    if (!m_Camera)
        return world;
    const CViewport* viewport = GetViewport();
    const Vector2 ref = RefSize(viewport);
    const Vector3 ndc = (m_ProjectionNoRotation * m_Camera->m_ViewMatrix).ProjectPoint(world);
    // Maps device coordinates to reference units with y flipped; for example, ndc (0, 0) at
    // 1024x768 gives (512, 384). The unrotated projection is used, and a turned viewport then
    // swaps the axes as (y, ref.x - x).
    Vector3 screen((ndc.x + 1.0f) * 0.5f * ref.x, (1.0f - (ndc.y + 1.0f) * 0.5f) * ref.y, ndc.z);
    if (viewport && viewport->IsTurned())
        screen = Vector3(screen.y, ref.x - screen.x, screen.z);
    return screen;
}

Vector3 CRenderPass::Calc3DPointFromScreen(int x, int y, float planeZ) const
{
    if (!m_Camera)
        return Vector3(float(x), float(y), planeZ);
    const Vector2 ref = RefSize(GetViewport());
    // With a reference width of exactly 640, the input coordinates are doubled.
    if (ref.x == 640.0f)
    {
        x *= 2;
        y *= 2;
    }
    Matrix inverse;
    if (!(m_ProjectionNoRotation * m_Camera->m_ViewMatrix).GetInverse(inverse))
        return Vector3(float(x), float(y), planeZ);
    // Converts screen coordinates to device coordinates, the inverse of the mapping in
    // CalcScreenPos before any turn.
    const float nx = float(x) / ref.x * 2.0f - 1.0f;
    const float ny = 1.0f - float(y) / ref.y * 2.0f;
    // Window depths 0.001 and 1 in normalised device coordinates.
    const Vector3 a = inverse.ProjectPoint(Vector3(nx, ny, 0.001f * 2.0f - 1.0f));
    const Vector3 b = inverse.ProjectPoint(Vector3(nx, ny, 1.0f));
    // A ray parallel to the plane returns the near point's x and y at planeZ.
    if (a.z == b.z)
        return Vector3(a.x, a.y, planeZ);
    // t places the point where z equals planeZ on the near-to-far line, extended past either end
    // if needed.
    const float t = (planeZ - a.z) / (b.z - a.z);
    return a + (b - a) * t;
}

Color CRenderPass::GetPixelColor(int x, int y) const
{
    // Returns transparent black when there is no driver or context.
    if (!GfxDriver || !GfxDriver->HasContext())
        return Color(0, 0, 0, 0);
    const CViewport* viewport = GetViewport();
    // Turned viewports are read with x and y swapped.
    if (viewport && viewport->IsTurned())
        std::swap(x, y);
    const int height = int(SystemServices().GetDeviceResolution().y);
    unsigned char pixel[4] = {};
    // GL rows count from the bottom, so y is flipped against the device height; channels are
    // scaled from 0..255 to 0..1.
    GfxDriver->ReadPixels(x, height - 1 - y, 1, 1, Gfx::RGBA, Gfx::UnsignedByte, pixel);
    return Color(pixel[0] / 255.0f, pixel[1] / 255.0f, pixel[2] / 255.0f, pixel[3] / 255.0f);
}
