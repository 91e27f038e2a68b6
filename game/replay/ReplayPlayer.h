#pragma once
#include "core/math/Vector3.h"
#include "game/replay/Replay.h"

#include <functional>

// Feeds a replay's events into the game's input queue at their ticks. The caller runs one fixed-step
// frame per tick and calls BeforeFrame first; `toPass` turns a world point into the pointer position
// the input queue carries (the inverse of the controller's pointer conversion). Main thread only.
class CReplayPlayer
{
public:
    using WorldToPass = std::function<Vector3(const Vector2& world)>;

    CReplayPlayer(const CReplay& replay, WorldToPass toPass);

    // Raises the events of the current tick, then moves on to the next tick.
    void BeforeFrame();
    uint32_t GetTick() const { return m_Tick; }
    bool IsFinished() const { return m_Tick > m_Replay.EndTick(); }

private:
    const CReplay& m_Replay;
    WorldToPass m_ToPass;
    uint32_t m_Tick = 0;
    size_t m_Next = 0;
    Vector3 m_Pointer;
};
