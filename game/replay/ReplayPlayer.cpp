/*
 * Turns replay events into pointer input one tick at a time. BeforeFrame raises every event due by
 * the current tick in file order, keeps the last pointer position so that moves can be sent as
 * deltas, then advances the tick.
 */
#include "game/replay/ReplayPlayer.h"

#include "scene/Input.h"

CReplayPlayer::CReplayPlayer(const CReplay& replay, WorldToPass toPass) : m_Replay(replay), m_ToPass(std::move(toPass))
{
}

void CReplayPlayer::BeforeFrame()
{
    const std::vector<SReplayEvent>& events = m_Replay.m_Events;
    // Events are consumed even when there is no input queue, so a missing GInput drops them rather
    // than delaying them.
    for (; m_Next < events.size() && events[m_Next].m_Tick <= m_Tick; ++m_Next)
    {
        const SReplayEvent& event = events[m_Next];
        if (!GInput)
            continue;
        const Vector3 position = m_ToPass(event.m_Position);
        // As the host reports them: moves carry the movement, the queue keeps the pointer position.
        const Vector3 delta = position - m_Pointer;
        m_Pointer = position;
        GInput->m_MousePos = position;
        switch (event.m_Kind)
        {
        case SReplayEvent::Press:
            GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, InputAction::IA_Press, position));
            break;
        case SReplayEvent::Move:
            GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, InputAction::IA_Move, delta));
            break;
        case SReplayEvent::Release:
            GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, InputAction::IA_Release, position));
            break;
        }
    }
    ++m_Tick;
}
