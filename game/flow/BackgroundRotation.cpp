/*
 * Hands out regular backgrounds in a process-wide cycle kept in one counter, while bonus levels
 * get fixed names without moving it.
 */
#include "game/flow/BackgroundRotation.h"

#include <cstdio>

namespace
{
int s_Position = 0;
}

std::string CBackgroundRotation::Next(const std::string& levelName, bool bonusLevel)
{
    if (bonusLevel)
        return levelName == "level_b10" ? "bg_spider" : "bg_bonus";
    char name[16];
    // Position 13 yields "bg_14" and the counter wraps to 0.
    std::snprintf(name, sizeof(name), "bg_%02d", s_Position + 1);
    s_Position = (s_Position + 1) % NumBackgrounds;
    return name;
}

void CBackgroundRotation::Reset()
{
    s_Position = 0;
}
