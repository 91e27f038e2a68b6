/*
 * Adds a software cursor to the base game. OnPlay loads the open and grab cursor textures once and
 * can centre the pointer. OnInputEvent moves the pointer by IA_Move deltas and tracks the button.
 * OnTick draws the texture that matches the button state.
 */
#include "scene/GameWithInput.h"

#include "scene/Input.h"
#include "scene/WorldServices.h"

#include <algorithm>

void CGameWithInput::OnPlay(bool resume)
{
    CGame::OnPlay(resume);
    if (SystemServices().IsSoftwareCursor())
    {
        // Textures are acquired only once; later plays keep the ones already held.
        if (!m_CursorOpen)
            m_CursorOpen = ResourceServices().AcquireTexture("cursor_open");
        if (!m_CursorGrab)
            m_CursorGrab = ResourceServices().AcquireTexture("cursor_grab");
    }
    if (m_CenterCursorOnPlay && GInput)
    {
        const Vector2 resolution = SystemServices().GetDeviceResolution();
        GInput->m_MousePos = Vector3(resolution.x * 0.5f, resolution.y * 0.5f, 0.0f);
        m_CenterCursorOnPlay = false;
    }
}

void CGameWithInput::OnTick(float dt)
{
    CGame::OnTick(dt);
    if (!SystemServices().IsSoftwareCursor() || !m_Playing || !GInput || RenderServices().IsThumbnailMode())
        return;
    // The grab texture is used while the button is down and the open one otherwise; nothing is
    // drawn if that texture is missing.
    if (CResource* texture = m_ButtonDown ? m_CursorGrab : m_CursorOpen)
        RenderServices().DrawCursor(texture, GInput->m_MousePos);
}

bool CGameWithInput::OnInputEvent(int device, InputAction::EInputAction action, const Vector3& value, void* data)
{
    using namespace InputAction;
    CGame::OnInputEvent(device, action, value, data);
    if (device != INPUT_POINTER)
        return false;
    if (action == IA_Move && SystemServices().IsSoftwareCursor() && GInput)
    {
        // The cursor may go a little past the far edges so its tip reaches them.
        const Vector2 resolution = SystemServices().GetDeviceResolution();
        Vector3 position = GInput->m_MousePos + value;
        // Example: on a screen 800 wide, x 790 plus a move of 50 gives 840, which is clamped to
        // 832.
        position.x = std::clamp(position.x, 0.0f, resolution.x + 32.0f);
        position.y = std::clamp(position.y, 0.0f, resolution.y + 32.0f);
        GInput->m_MousePos = position;
    }
    else if (action == IA_Press)
        m_ButtonDown = true;
    else if (action == IA_Release)
        m_ButtonDown = false;
    return false;
}
