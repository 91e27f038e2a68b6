/*
 * Keeps the camera's view matrix in step with its transform, rebuilding it on each tick and after
 * every setter. The editor helpers below work from the transform's world rotation and position.
 * Without a transform the view matrix is the identity and positions read as zero.
 */
#include "render/Camera.h"

#include "render/GfxDriver.h"
#include "render/RenderPass.h"
#include "render/Renderer.h"

#include <cmath>

VESK_IMPLEMENT_CLASS(CCamera, CClass::CF_Placeable)

namespace
{
// fmod keeps the sign of its first operand, so the second pass folds negatives into range: -30
// gives -30, then 330.
float WrapDegrees(float a) { return std::fmod(std::fmod(a, 360.0f) + 360.0f, 360.0f); }
}

CCamera::CCamera()
{
    SetFlag(NF_Tickable);
    SetTickPriority(250);
}

void CCamera::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, FOV, IProperty::PF_Editable);
    VESK_PROPERTY(builder, NearClipPlane, IProperty::PF_Editable);
    VESK_PROPERTY(builder, FarClipPlane, IProperty::PF_Editable);
    VESK_PROPERTY(builder, CreateRenderPass, IProperty::PF_Editable);
}

void CCamera::OnTick(float) { UpdateViewMatrix(); }

void CCamera::OnRelease()
{
    if (GRenderer)
        for (CRenderPass* pass : GRenderer->GetRenderPasses())
            if (pass->m_Camera == this)
                pass->m_Camera = nullptr;
    // The base release runs only after every pass has dropped its pointer to this camera.
    CNode::OnRelease();
}

void CCamera::SetPosition(const Vector3& position)
{
    CTransform* transform = CreateTransform();
    transform->SetPosition(position);
    // Update runs before the rebuild because UpdateViewMatrix reads the transform's world position
    // and rotation.
    transform->Update();
    UpdateViewMatrix();
}

void CCamera::SetRotation(float pitch, float yaw)
{
    CTransform* transform = CreateTransform();
    transform->SetRotation(Vector3(WrapDegrees(pitch), WrapDegrees(yaw), 0.0f));
    transform->Update();
    UpdateViewMatrix();
}

Vector3 CCamera::GetPosition() const { return m_Transform ? m_Transform->GetPosition() : Vector3(); }

Vector3 CCamera::GetRotation() const { return m_Transform ? m_Transform->GetRotation() : Vector3(); }

void CCamera::UpdateViewMatrix()
{
    if (!m_Transform)
    {
        m_ViewMatrix.SetIdentity();
        return;
    }
    const Vector3 e = m_Transform->GetWorldRotation();
    const Vector3 p = m_Transform->GetWorldPosition();
    Matrix r = Matrix::MakeRotationZ(e.z) * Matrix::MakeRotationX(e.x) * Matrix::MakeRotationY(e.y);
    // The translation R*(-p) sends the eye to the origin, since R*p + R*(-p) = 0.
    r.SetTranslation(r.TransformVector(-p));
    m_ViewMatrix = r;
}

void CCamera::LoadViewMatrix()
{
    if (GfxDriver)
        GfxDriver->SetModelViewMatrix(&m_ViewMatrix);
}

void CCamera::GetCameraVectors(Vector3& forward, Vector3& right, Vector3& up) const
{
    const Vector3 e = m_Transform ? m_Transform->GetWorldRotation() : Vector3();
    // Roll (e.z) is left out, so the vectors follow pitch and yaw only; with no rotation they are
    // the plain axes.
    const Matrix m = Matrix::MakeRotationY(-e.y) * Matrix::MakeRotationX(-e.x);
    forward = m.TransformVector(Vector3(0.0f, 0.0f, 1.0f));
    right = m.TransformVector(Vector3(1.0f, 0.0f, 0.0f));
    up = m.TransformVector(Vector3(0.0f, 1.0f, 0.0f));
}

float CCamera::CalcScreenSizeRatio(const Vector3& point) const
{
    const Vector3 eye = m_Transform ? m_Transform->GetWorldPosition() : Vector3();
    const float distance = (point - eye).Length();
    // With FOV 60, tan 30 degrees is about 0.577, so a point 10 units away gives about 1.73.
    return std::tan(m_FOV * 3.14159265f / 180.0f * 0.5f) * distance * 0.3f;
}

float CCamera::CalcMouseMovement(const Vector3& axis, int dx, int dy) const
{
    Vector3 forward, right, up;
    GetCameraVectors(forward, right, up);
    const float alongRight = axis.Dot(right), alongUp = axis.Dot(up);
    auto sign = [](float v) { return v > 0.0f ? 1.0f : -1.0f; };
    // Equal weights fall to the up vector and dy, and a zero weight counts as -1. An axis along
    // right with dx 50 gives 0.5.
    if (std::fabs(alongUp) < std::fabs(alongRight))
        return float(dx) * sign(alongRight) * 0.01f;
    return float(dy) * sign(alongUp) * 0.01f;
}
