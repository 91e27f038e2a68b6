/*
 * Acts as the game object and owns the global game data, which it deletes on destruction. Each
 * tick, an active replay session and attempt runner get BeforeTick before the engine tick and
 * AfterTick after it, and an active recorder then gets AfterTick. In desktop play, hover runs on a
 * timer kept in the game data: it picks the clickable drawable under the mouse and reports changes
 * as global messages. Pointer input is copied to an active recorder. Turning the device to ±90
 * degrees rotates viewport 1, and a display-mode change saves progress.
 */
#include "game/app/GameApplication.h"

#include "core/Check.h"
#include "core/Log.h"
#include "drawables/DrawableNode.h"
#include "game/progress/GameData.h"
#include "game/replay/AttemptRunner.h"
#include "game/replay/ReplayRecorder.h"
#include "game/replay/ReplaySession.h"
#include "reflection/RTTISystem.h"
#include "render/Renderer.h"
#include "render/Viewport.h"
#include "scene/Node.h"
#include "scene/World.h"
#include "scene/WorldServices.h"

namespace
{
constexpr short kIgnoredLayer = 666;

// Classes of higher layers that hover treats specially, looked up by name so that they may come later.
bool IsOfClass(const CNode* node, const char* className)
{
    // Found by name at run time; with no type system or no such class the answer is false.
    CClass* cls = GRTTI ? GRTTI->FindClassByString(className) : nullptr;
    return cls && node->IsA(cls);
}

bool ListensForInput(const CNode* node)
{
    // A listener on any one of these three node events counts.
    return node->HasEventListener(0) || node->HasEventListener(1) || node->HasEventListener(8);
}
}

CGameApplication::CGameApplication() = default;

CGameApplication::~CGameApplication()
{
    if (GGameData)
    {
        // The hovered pointer is cleared before the data that holds it goes.
        GGameData->m_HoveredNode = nullptr;
        delete GGameData;
        GGameData = nullptr;
    }
}

CNode* CGameApplication::HoverTarget(CNode* node)
{
    // Only nodes drawn fully opaque count: an absolute transparency of exactly 1.
    if (!node || node->GetLayer() == kIgnoredLayer || node->GetName() == CName("Blocker") ||
        node->GetAbsoluteTransparency() != 1.0f || !ListensForInput(node))
        return nullptr;
    if (IsOfClass(node, "CSliderNode"))
        return node->GetPrevSibling();
    if (node->IsA<CDrawableNode>())
        return node;
    CNode* parent = node->GetParent();
    // For example a click area under a drawable highlights that drawable.
    return parent && parent->IsA<CDrawableNode>() ? parent : nullptr;
}

void CGameApplication::OnTick(float dt)
{
    if (GGameData)
    {
        // Cleared every tick, so the hovered node is set only in ticks that evaluate hover.
        GGameData->m_HoveredNode = nullptr;
        GGameData->m_HoverTimer -= dt;
    }
    // Replay first, then attempts, both before and after the engine tick; the recorder comes last.
    CReplaySession* replay = CReplaySession::Get();
    if (replay)
        replay->BeforeTick();
    CAttemptRunner* attempts = CAttemptRunner::Get();
    if (attempts)
        attempts->BeforeTick();
    CGameWithInput::OnTick(dt);
    if (replay)
        replay->AfterTick();
    if (attempts)
        attempts->AfterTick();
    if (CReplayRecorder* recorder = CReplayRecorder::Get())
        recorder->AfterTick();
    // Only in desktop play, and only once the timer has run out.
    if (!GGameData || !m_DesktopMode || !m_Playing || GGameData->m_HoverTimer > 0.0f || !m_World)
        return;

    CNode* hovered = HoverTarget(m_World->FindNodeUnderMouse());
    GGameData->m_HoveredNode = hovered;
    // The pulsing highlight of the hovered node belongs to the effect nodes; until they exist hover
    // only reports the change.
    if (hovered != m_LastHovered)
        SendGlobalMessage(hovered ? "OnMouseHover" : "OnMouseHoverLost", 0);
    m_LastHovered = hovered;
    // Reset to 0.1 s, so hover runs at most ten times a second.
    GGameData->m_HoverTimer = HoverInterval;
}

bool CGameApplication::OnInputEvent(int device, InputAction::EInputAction action, const Vector3& value, void* data)
{
    // Only pointer events are recorded; every event still reaches the base class.
    if (CReplayRecorder* recorder = CReplayRecorder::Get(); recorder && device == INPUT_POINTER)
        recorder->OnPointerEvent(action, value);
    return CGameWithInput::OnInputEvent(device, action, value, data);
}

void CGameApplication::OnChangeDeviceOrientation(int degrees)
{
    // 0 and 180 are ignored entirely, without a message.
    if (degrees != 90 && degrees != -90)
        return;
    m_Orientation = degrees;
    // Sent before the viewport is touched, even when there is no viewport.
    SendGlobalMessage("ORIENTATION_CHANGED", 0);
    CViewport* viewport = GRenderer ? GRenderer->GetViewport(1) : nullptr;
    if (!viewport)
        return;
    const Vector2 resolution = SystemServices().GetDeviceResolution();
    viewport->m_Rotation = float(degrees);
    // Width and height trade places: a 1920×1080 resolution gives a rect of 0, 0, 1080, 1920.
    viewport->SetViewRect(0, 0, int(resolution.y), int(resolution.x));
}

void CGameApplication::OnGlobalMessage(const std::string& message, unsigned int value)
{
    if (message == "DisplayModeHasChanged" && GGameData)
        GGameData->SaveProgress();
}
