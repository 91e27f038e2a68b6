#pragma once
#include "scene/GameWithInput.h"

class CNode;

// The game object of Skeinly (GGame): the engine's game base plus hover feedback for clickable nodes on
// the desktop, the device-orientation switch and a progress save when the display mode changes. It owns
// the game state GGameData for its lifetime. Main thread only.
class CGameApplication : public CGameWithInput
{
public:
    // How often hover is re-evaluated, seconds.
    static constexpr float HoverInterval = 0.1f;

    CGameApplication();
    ~CGameApplication() override;

    // Hover: at most ten times a second, the clickable drawable under the mouse; a change sends
    // "OnMouseHover" or "OnMouseHoverLost".
    // A replay being played or recorded, or the attempts of a solver, are fed or told around the tick.
    void OnTick(float dt) override;
    // Pointer events also go to a recorder when attempts are recorded.
    bool OnInputEvent(int device, InputAction::EInputAction action, const Vector3& value, void* data) override;
    // Only -90 and 90 turn the picture; anything else is ignored.
    void OnChangeDeviceOrientation(int degrees) override;
    // "DisplayModeHasChanged" saves the progress (which holds the window mode).
    void OnGlobalMessage(const std::string& message, unsigned int value) override;

    // The node hover would pick for `node` under the mouse: null unless it is visible to the player
    // (layer 666 and "Blocker" nodes never count, nor anything faded) and listens for input; a slider's
    // hover goes to its previous sibling, a drawable is its own, otherwise a drawable parent's.
    static CNode* HoverTarget(CNode* node);

    bool m_DesktopMode = true;
    int m_Orientation = 0;

private:
    CNode* m_LastHovered = nullptr;
};
