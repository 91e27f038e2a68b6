#pragma once
#include "core/math/Matrix.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"

// Where on the window a render pass draws and at which logical (reference) size: everything is laid
// out in reference units and the viewport scales that to its pixel rectangle, optionally turned by a
// multiple of 90 degrees. It also keeps the matrix that brings window pixels back into reference
// units for input. Owned by the renderer (its viewport list) or by the window. Main thread only.
class CViewport
{
public:
    // Stores the rectangle (window pixels, origin top-left) and activates the viewport.
    void SetViewRect(int x, int y, int width, int height);
    // Sets the GL viewport (left alone while the renderer has a render target bound) and rebuilds
    // m_ScreenToView from the device resolution.
    void SetActive();
    // Only rebuilds m_ScreenToView (no GL call).
    void UpdateScreenToView();
    // A window point in reference units.
    Vector3 ScreenToView(const Vector3& windowPoint) const { return m_ScreenToView.TransformPoint(windowPoint); }
    bool IsTurned() const { return m_Rotation == 90.0f || m_Rotation == -90.0f; }

    int m_X = 0;
    int m_Y = 0;
    int m_Width = 0;
    int m_Height = 0;
    float m_Rotation = 0.0f; // 0, 90, -90 or 180
    Vector2 m_RefSize;       // the orthographic projection and all layout use it
    Matrix m_ScreenToView;   // window pixels -> reference units
};
