/*
 * Maps pointer positions between a render pass's reference units and the play plane z = 0 by
 * rebuilding the camera's view-projection from its field of view, its clip planes and the aspect
 * of the reference size. PassToWorld unprojects a position into a near-to-far ray and intersects
 * that ray with z = 0. WorldToPass projects a plane point back into reference units, and
 * WorldToWindow then applies the inverse of the viewport's screen-to-view matrix. The overloads
 * without a camera look up the RPASS_MAIN_3D pass on each call and use 1024 x 768 when the pass
 * has no viewport.
 */
#include "game/app/GamePointer.h"

#include "core/math/MathUtils.h"
#include "core/math/Matrix.h"
#include "game/web/WebController.h"
#include "render/Camera.h"
#include "render/RenderPass.h"
#include "render/Renderer.h"
#include "render/Viewport.h"

#include <cmath>

Vector3 CGamePointer::PassToWorld(const CCamera& camera, const Vector2& refSize, const Vector3& passPosition)
{
    // A zero or negative size would divide by zero in the aspect and the normalisation below, so
    // the input comes back unchanged.
    if (refSize.x <= 0.0f || refSize.y <= 0.0f)
        return passPosition;
    // The same frustum the renderer makes for a camera pass.
    const float nearPlane = camera.m_NearClipPlane;
    // Half the frustum height at the near plane: a 60 degree field of view and a near plane of 1
    // give tan 30° ≈ 0.577.
    const float f = std::tan(MathUtils::DegToRad(camera.m_FOV * 0.5f)) * nearPlane;
    // Half the width is the height scaled by the aspect: 1024 / 768 × 0.577 ≈ 0.770.
    const float g = refSize.x / refSize.y * f;
    const Matrix viewProjection = Matrix::MakeFrustum(-g, g, -f, f, nearPlane, camera.m_FarClipPlane) * camera.m_ViewMatrix;
    Matrix inverse;
    // A singular matrix cannot be unprojected, so the position comes back as given.
    if (!viewProjection.GetInverse(inverse))
        return passPosition;
    // Reference units to device coordinates, with y flipped so the top of the pass is +1: x 512 of
    // 1024 gives 0, and y 0 of 768 gives 1.
    const float nx = passPosition.x / refSize.x * 2.0f - 1.0f;
    const float ny = 1.0f - passPosition.y / refSize.y * 2.0f;
    // Depths -1 and 1 are the near and far clip planes, so these two points span the ray under the
    // pointer.
    const Vector3 nearPoint = inverse.ProjectPoint(Vector3(nx, ny, -1.0f));
    const Vector3 farPoint = inverse.ProjectPoint(Vector3(nx, ny, 1.0f));
    // A ray (nearly) parallel to the plane never meets it; keep the pointer where the ray starts.
    const float dz = nearPoint.z - farPoint.z;
    // The ray is near + (far - near)·t, and z reaches 0 at t = near.z / (near.z - far.z); for
    // example, near.z 12 and far.z -87 give t = 12 / 99.
    const Vector3 hit = std::fabs(dz) > 1e-6f ? nearPoint + (farPoint - nearPoint) * (nearPoint.z / dz) : nearPoint;
    if (!std::isfinite(hit.x) || !std::isfinite(hit.y))
        return Vector3(nearPoint.x, nearPoint.y, 0.0f);
    return Vector3(hit.x, hit.y, 0.0f);
}

namespace
{
// Callers check for a positive reference size first, because the aspect divides by refSize.y.
Matrix ViewProjection(const CCamera& camera, const Vector2& refSize)
{
    // The same frustum the renderer makes for a camera pass.
    const float nearPlane = camera.m_NearClipPlane;
    const float f = std::tan(MathUtils::DegToRad(camera.m_FOV * 0.5f)) * nearPlane;
    const float g = refSize.x / refSize.y * f;
    return Matrix::MakeFrustum(-g, g, -f, f, nearPlane, camera.m_FarClipPlane) * camera.m_ViewMatrix;
}
}

Vector3 CGamePointer::WorldToPass(const CCamera& camera, const Vector2& refSize, const Vector2& world)
{
    if (refSize.x <= 0.0f || refSize.y <= 0.0f)
        return Vector3(world.x, world.y, 0.0f);
    const Vector3 ndc = ViewProjection(camera, refSize).ProjectPoint(Vector3(world.x, world.y, 0.0f));
    // This undoes the mapping in PassToWorld: a device point (0, 1) with 1024 x 768 gives (512,
    // 0).
    return Vector3((ndc.x + 1.0f) * 0.5f * refSize.x, (1.0f - ndc.y) * 0.5f * refSize.y, 0.0f);
}

Vector3 CGamePointer::WorldToWindow(const Vector2& world)
{
    CRenderPass* pass = GRenderer ? GRenderer->GetRenderPass(RPASS_MAIN_3D) : nullptr;
    if (!pass || !pass->m_Camera)
        return Vector3(world.x, world.y, 0.0f);
    const CViewport* viewport = pass->GetViewport();
    const Vector2 ref = viewport ? viewport->m_RefSize : Vector2(1024.0f, 768.0f);
    const Vector3 inPass = WorldToPass(*pass->m_Camera, ref, world);
    Matrix toWindow;
    // Without a viewport, or when its screen-to-view matrix cannot be inverted, the pass
    // coordinates are returned as the window point.
    if (!viewport || !viewport->m_ScreenToView.GetInverse(toWindow))
        return inPass;
    return toWindow.TransformPoint(inPass);
}

Vector3 CGamePointer::PassToWorld(const Vector3& passPosition)
{
    CRenderPass* pass = GRenderer ? GRenderer->GetRenderPass(RPASS_MAIN_3D) : nullptr;
    if (!pass || !pass->m_Camera)
        return passPosition;
    const CViewport* viewport = pass->GetViewport();
    const Vector2 ref = viewport ? viewport->m_RefSize : Vector2(1024.0f, 768.0f);
    return PassToWorld(*pass->m_Camera, ref, passPosition);
}

void CGamePointer::Install()
{
    // The hook calls the one-argument overload, which looks up the pass and camera on each call,
    // so it follows later camera and viewport changes.
    CGOWebController::SetPointerToWorld([](const Vector3& passPosition) { return PassToWorld(passPosition); });
}
