#pragma once
#include "scene/Game.h"

class CResource;

// The game base with the optional software cursor (GConfig's software-cursor mode): a sprite moved by
// the pointer deltas and drawn over everything. Off on this platform, where only the button state and
// the centring on play apply.
class CGameWithInput : public CGame
{
public:
    void OnPlay(bool resume) override;
    void OnTick(float dt) override;
    // The game's pass first, then the cursor bookkeeping; always false.
    bool OnInputEvent(int device, InputAction::EInputAction action, const Vector3& value, void* data) override;

    // The next OnPlay puts the pointer at the centre of the device resolution.
    bool m_CenterCursorOnPlay = false;
    bool m_ButtonDown = false;
    CResource* m_CursorOpen = nullptr;
    CResource* m_CursorGrab = nullptr;
};
