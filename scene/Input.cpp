/*
 * Buffers raw window events and replays them once per tick. RaiseInputEvent appends to m_Events;
 * OnTick swaps the queue into a scratch list and feeds each event to PreprocessMessage.
 * PreprocessMessage updates press, drag and focus state and forwards the event to
 * GGame->OnInputEvent. Pointer moves during a press go into a 20-slot ring of timed deltas, and
 * the release turns the recent ones into a weighted flick that is sent ahead of the release
 * itself. The queue is guarded by m_Lock only when the system asks for thread-safe input.
 */
#include "scene/Input.h"

#include "scene/Game.h"
#include "scene/Node.h"
#include "scene/World.h"
#include "scene/WorldServices.h"

#include <algorithm>

CInput* GInput = nullptr;

namespace
{
// Moves older than this take no part in a flick; the weight of a move falls linearly to 0 at this age.
constexpr float kFlickWindow = 0.3f;
// Equal to 1/kFlickWindow, so a move of age 0 weighs 1.
constexpr float kFlickWeightScale = 3.3333333f;
// A flick shorter than this is no flick.
constexpr float kMinFlickLength = 2.0f;

float GameTime()
{
    // Zero when there is no game, so all timings then read as time zero.
    return GGame ? GGame->m_GameTime : 0.0f;
}
} // namespace

CInput::CInput() = default;

CInput::~CInput()
{
    if (GInput == this)
        GInput = nullptr;
}

void CInput::RaiseInputEvent(const InputEvent& event)
{
    if (SystemServices().IsThreadSafeInput())
    {
        CMutexLock lock(m_Lock);
        m_Events.push_back(event);
    }
    else
        m_Events.push_back(event);
}

void CInput::OnTick(float dt)
{
    // Once set, the lock keeps counting down even below zero; only a value above zero blocks
    // input.
    if (m_InputLockTime != 0.0f)
        m_InputLockTime -= dt;
    m_Scratch.clear();
    if (SystemServices().IsThreadSafeInput())
    {
        CMutexLock lock(m_Lock);
        // Swapping holds the lock only for a pointer exchange, and events raised during the replay
        // wait for the next tick.
        m_Scratch.swap(m_Events);
    }
    else
        m_Scratch.swap(m_Events);
    // By index: a handler may reset the input (which empties only the queue, not this list).
    for (size_t i = 0; i < m_Scratch.size(); ++i)
    {
        const InputEvent event = m_Scratch[i];
        PreprocessMessage(event.code, event.action, event.value, event.data);
    }
    m_Scratch.clear();
}

void CInput::PreprocessMessage(int code, InputAction::EInputAction action, const Vector3& value, void* data)
{
    using namespace InputAction;
    // Releases get past the lock, so a press that started before the lock still ends and clears
    // m_Pressed.
    if (m_InputLockTime > 0.0f && action != IA_Release)
        return;
    const float now = GameTime();
    if (code != INPUT_POINTER || action == IA_SetFocus)
    {
        if (action == IA_SetFocus)
        {
            SetFocusOnComponent(static_cast<CNode*>(data));
            m_LastClickedComponent = nullptr;
        }
    }
    else if (action == IA_Press)
    {
        m_DragSum = Vector2();
        m_PressPos = value;
        m_LastClickedComponent = nullptr;
        m_Pressed = true;
        m_PressTime = now;
        m_NumCapturedMoves = 0;
        m_Flick.m_PressPosition = value.XY();
    }
    else if (action == IA_Move)
    {
        if (m_Pressed)
        {
            m_DragSum += value.XY();
            // The slot is the count mod 20, so the 21st move overwrites the first.
            SCapturedMove& move = m_CapturedMoves[m_NumCapturedMoves % c_NumCapturedMoves];
            move.m_DeltaX = value.x;
            move.m_DeltaY = value.y;
            move.m_Time = now;
            ++m_NumCapturedMoves;
        }
    }
    else if (action == IA_Release)
    {
        m_PressDuration = now - m_PressTime;
        if (m_Pressed)
        {
            m_Flick.m_ReleasePosition = value.XY();
            m_Flick.m_Node = m_LastClickedComponent;
            // Only the moves of this press count: the ring still holds older gestures.
            Vector2 flick;
            const int recorded = std::min(m_NumCapturedMoves, c_NumCapturedMoves);
            for (int i = 0; i < recorded; ++i)
            {
                const SCapturedMove& move = m_CapturedMoves[i];
                const float age = now - move.m_Time;
                if (move.m_Time > now - kFlickWindow)
                {
                    // Example: a move 0.15 s old weighs (0.3 - 0.15) * 3.33 = 0.5; a move 0.3 s
                    // old or older is skipped.
                    const float weight = (kFlickWindow - age) * kFlickWeightScale;
                    flick += Vector2(move.m_DeltaX, move.m_DeltaY) * weight;
                }
            }
            m_Flick.m_Vector = flick;
            // The flick goes to the game before the release event itself, with m_Flick as its
            // data.
            if (flick.Length() > kMinFlickLength && GGame)
                GGame->OnInputEvent(INPUT_POINTER, IA_Flick, Vector3(flick.x, flick.y, 0.0f), &m_Flick);
            m_Pressed = false;
        }
    }
    if (GGame)
        GGame->OnInputEvent(code, action, value, data);
}

void CInput::Reset()
{
    ClearInputEvents();
    m_FocusComponent = nullptr;
    m_PressTime = 0.0f;
    m_Pressed = false;
    m_NumCapturedMoves = 0;
    m_InputLockTime = 0.0f;
    m_Flick.m_Vector = Vector2();
    m_Flick.m_Node = nullptr;
    for (SCapturedMove& move : m_CapturedMoves)
        move.m_Time = 0.0f;
}

void CInput::ClearInputEvents()
{
    if (SystemServices().IsThreadSafeInput())
    {
        CMutexLock lock(m_Lock);
        m_Events.clear();
    }
    else
        m_Events.clear();
}

void CInput::SetFocusOnComponent(CNode* node)
{
    m_FocusComponent = node;
    RenderServices().SetFadeTarget(0.0f);
    if (!GWorld)
        return;
    // A copy: a node told of the focus may change the list.
    CWorld* world = GWorld;
    const std::vector<CNode*> nodes(world->GetInputableList().begin(), world->GetInputableList().end());
    const unsigned generation = world->GetGeneration();
    for (CNode* listed : nodes)
    {
        // Stops if GWorld was replaced or the world's generation changed during a callback, since
        // the copied pointers may then be stale.
        if (world != GWorld || world->GetGeneration() != generation)
            break;
        if (!listed->IsMarkedToDestroy())
            listed->OnSetFocus(node);
    }
}

bool CInput::IsKeyPressed(int virtualKey) const
{
    return SystemServices().IsKeyPressed(virtualKey);
}

void CInput::OnNodeReleased(CNode* node)
{
    if (!node)
        return;
    if (m_LastClickedComponent == node)
        m_LastClickedComponent = nullptr;
    if (m_FocusComponent == node)
        m_FocusComponent = nullptr;
    if (m_Flick.m_Node == node)
        m_Flick.m_Node = nullptr;
}

void CInput::LockInput(float seconds)
{
    // Example: with 0.5 s left, LockInput(0.2) keeps 0.5, while LockInput(1) raises it to 1.
    m_InputLockTime = std::max(m_InputLockTime, seconds);
}
