/*
 * Turns a viewport's top-left window rectangle into the GL viewport and keeps the matrix from
 * window pixels to reference units. SetViewRect stores the rectangle and calls SetActive.
 * SetActive sets GL unless a render target is bound, then always rebuilds the matrix.
 */
#include "render/Viewport.h"

#include "render/GfxDriver.h"
#include "render/Renderer.h"
#include "scene/WorldServices.h"

#include <cmath>

void CViewport::SetViewRect(int x, int y, int width, int height)
{
    m_X = x;
    m_Y = y;
    m_Width = width;
    m_Height = height;
    SetActive();
}

void CViewport::SetActive()
{
    const Vector2 device = SystemServices().GetDeviceResolution();
    const int W = int(device.x), H = int(device.y);
    const bool targetBound = GRenderer && GRenderer->GetCurrentRenderTarget() >= 0;
    // Without rotation, on a 768-high window a rectangle at y 0 that is 768 high starts at GL row
    // 768 - 0 - 768 = 0. Turned by 90 or -90, width and height swap.
    if (GfxDriver && GfxDriver->HasContext() && !targetBound)
    {
        // GL's origin is the bottom-left corner.
        if (m_Rotation == 180.0f)
            GfxDriver->SetViewport(W - m_X - m_Width, m_Y, m_Width, m_Height);
        else if (m_Rotation == -90.0f)
            GfxDriver->SetViewport(W - m_Height - m_Y, H - m_Width - m_X, m_Height, m_Width);
        else if (m_Rotation == 90.0f)
            GfxDriver->SetViewport(m_Y, m_X, m_Height, m_Width);
        else
            GfxDriver->SetViewport(m_X, H - m_Y - m_Height, m_Width, m_Height);
    }
    UpdateScreenToView();
}

void CViewport::UpdateScreenToView()
{
    const Vector2 device = SystemServices().GetDeviceResolution();
    const float W = float(int(device.x)), H = float(int(device.y));
    // A viewport without pixels maps nothing sensibly; keep the scale finite.
    const float sx = m_Width > 0 ? m_RefSize.x / float(m_Width) : 1.0f;
    const float sy = m_Height > 0 ? m_RefSize.y / float(m_Height) : 1.0f;
    const bool turned = IsTurned();
    const float cx = turned ? H * 0.5f : W * 0.5f;
    const float cy = turned ? W * 0.5f : H * 0.5f;
    // Window point: to the window centre, turned, back, shifted by the viewport origin, scaled.
    Matrix m = Matrix::MakeScale(Vector3(sx, sy, 1.0f));
    m.Translate(float(-m_X), float(-m_Y), 0.0f);
    m.Translate(cx, cy, 0.0f);
    m *= Matrix::MakeRotationZ(m_Rotation);
    m.Translate(-W * 0.5f, -H * 0.5f, 0.0f);
    m_ScreenToView = m;
}
