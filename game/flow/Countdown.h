#pragma once
#include <string>

// The last seconds of a countdown: a tick for each of the final seconds and a bell for the very last
// (the level's controller sounds the fanfare when time is up). Fed the remaining time every frame;
// says which sound (if any) is due.
class CCountdown
{
public:
    static constexpr int TickFrom = 5;

    // Whole seconds shown for a remaining time (rounded up, never below 0).
    static int WholeSeconds(float remaining);
    // The sound due now, or empty. Each second sounds once.
    std::string Update(float remaining);
    void Reset() { m_LastSecond = -1; }

private:
    int m_LastSecond = -1;
};
