#pragma once
#include "core/math/Matrix.h"
#include "scene/Node.h"

// A scene node that gives a render pass a perspective view: position and rotation come from its
// transform, field of view and clip planes from its properties. The world owns one default camera
// that every pass flagged to use it shares; passes without a camera are orthographic. Ticks late
// (priority 250) so that its view follows the nodes it may be attached to. Main thread only.
class CCamera : public CNode
{
    VESK_DECLARE_CLASS(CCamera, CNode)
public:
    CCamera();
    void InitClass(CPropertyBuilder& builder);

    void OnTick(float dt) override;
    // Passes that still show this camera forget it.
    void OnRelease() override;

    // Sets the transform position, updates the transform at once and rebuilds the view matrix.
    void SetPosition(const Vector3& position);
    // Both angles wrapped into [0, 360); the transform rotation becomes (pitch, yaw, 0).
    void SetRotation(float pitch, float yaw);
    void SetFOV(float fov) { m_FOV = fov; }
    Vector3 GetPosition() const;
    Vector3 GetRotation() const;
    float GetPitch() const { return GetRotation().x; }
    float GetYaw() const { return GetRotation().y; }
    const Matrix& GetViewMatrix() const { return m_ViewMatrix; }

    // World -> eye from the transform's world rotation E and position p:
    // Rz(E.z) * Rx(E.x) * Ry(E.y) with the translation R * (-p).
    void UpdateViewMatrix();
    // Hands the view matrix to the driver as the model-view matrix.
    void LoadViewMatrix();
    // Forward, right and up in world space (the inverse rotation applied to the eye axes).
    void GetCameraVectors(Vector3& forward, Vector3& right, Vector3& up) const;
    // A size factor that keeps editor handles at a constant apparent size at `point`.
    float CalcScreenSizeRatio(const Vector3& point) const;
    // Editor drag along `axis`: the pointer delta along whichever of the camera's right and up
    // vectors the axis follows more closely, times 0.01.
    float CalcMouseMovement(const Vector3& axis, int dx, int dy) const;

    bool m_CreateRenderPass = false; // reflected; no run-time effect
    Matrix m_ViewMatrix;
    float m_FOV = 60.0f;
    float m_NearClipPlane = 0.1f;
    float m_FarClipPlane = 1000.0f;
    Vector3 m_Forward;
    Vector3 m_Right;
    Vector3 m_Up;
};
