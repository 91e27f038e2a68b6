#pragma once
#include <string>

// The level backgrounds: regular levels take "bg_01" ... "bg_14" in turn across the whole run of the
// process (a restart moves on too); bonus levels have their own. Main thread only.
class CBackgroundRotation
{
public:
    static constexpr int NumBackgrounds = 14;

    // The background for the next level created; advances the turn for regular levels.
    static std::string Next(const std::string& levelName, bool bonusLevel);
    // Back to "bg_01" (a new process starts there; tests reset it).
    static void Reset();
};
