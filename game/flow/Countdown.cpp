#include "game/flow/Countdown.h"

#include <cmath>

int CCountdown::WholeSeconds(float remaining)
{
    return remaining > 0.0f ? int(std::ceil(remaining)) : 0;
}

std::string CCountdown::Update(float remaining)
{
    const int second = WholeSeconds(remaining);
    if (second == m_LastSecond)
        return std::string();
    const bool first = m_LastSecond < 0;
    m_LastSecond = second;
    // A countdown first seen already running sounds nothing for where it stands.
    if (first)
        return std::string();
    if (second == 0)
        return std::string();
    if (second == 1)
        return "bell";
    return second <= TickFrom ? "tick" : std::string();
}
