#pragma once
#include "core/math/Vector2.h"

#include <cstdint>
#include <string>
#include <vector>

// One recorded or written attempt at a level: the pointer's press, moves and release at fixed-step
// ticks, in world units on the play plane. Played back through the real input queue at the same step
// it gives the same outcome on the same build. The text form (".solution" files, recordings):
//
//   level level_a1_f3
//   step 60                        ticks per second (default 60)
//   press 30 -1.5,2.25             absolute events: tick and world position
//   move 31 -1.6,2.1
//   release 42 -1.9,1.7
//   wait 1.5                       seconds after the last event
//   throw -1.5,2.25 pull 0.6,-0.2  press there, drag by the pull over a few ticks, release
//   settle 4                       seconds the level runs after the last event (default 4)
//
// Ticks never go back; comments start with '#'.
// The random numbers' seed at the start of every replayed or searched attempt.
constexpr uint32_t ReplayRandomSeed = 1;

struct SReplayEvent
{
    enum EKind : uint8_t
    {
        Press,
        Move,
        Release
    };
    uint32_t m_Tick = 0;
    EKind m_Kind = Press;
    Vector2 m_Position;

    bool operator==(const SReplayEvent& other) const
    {
        return m_Tick == other.m_Tick && m_Kind == other.m_Kind && m_Position == other.m_Position;
    }
};

class CReplay
{
public:
    // Ticks a "throw" takes from press to release, and the ticks after it before the next one.
    static constexpr uint32_t ThrowDragTicks = 8;
    static constexpr uint32_t ThrowGapTicks = 2;

    // False with `error` ("line N: ...") for a malformed text; `replay` is then empty.
    static bool Parse(const std::string& text, CReplay& replay, std::string& error);
    // The absolute form, which Parse reads back to the same replay.
    std::string ToText() const;

    // Every pull moved by `offset`: a press stays where it was, the moves and the release after it
    // are shifted (the throws of a solution aimed a little off).
    CReplay Perturbed(const Vector2& offset) const;

    // The tick after which the level has run long enough: the last event plus the settle time.
    uint32_t EndTick() const;

    std::string m_Level;
    uint32_t m_TicksPerSecond = 60;
    float m_SettleSeconds = 4.0f;
    std::vector<SReplayEvent> m_Events;
};
