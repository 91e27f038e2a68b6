#pragma once
#include "core/math/Vector2.h"
#include "game/replay/Replay.h"

#include <string>
#include <vector>

// One throw of a plan: press on the piece at `m_From`, drag it by `m_Pull`, let go. `m_WaitTicks` is
// the pause after the previous throw's release (none before the first throw).
struct SPlannedThrow
{
    Vector2 m_From;
    Vector2 m_Pull;
    uint32_t m_WaitTicks = 0;
};

// A sequence of throws in the hand-written replay form (`throw`, `wait`, `settle`), so that what the
// solver plays is exactly what a stored solution file says: the replay is always read back from the text.
class CThrowPlan
{
public:
    static constexpr float SettleSeconds = 3.0f;

    // The file text; `comment` lines go first, each prefixed with "# ".
    std::string ToText(const std::string& level, const std::vector<std::string>& comment = {}) const;
    CReplay ToReplay(const std::string& level) const;
    // The tick the last throw lets go in ToReplay (0 without throws).
    uint32_t LastReleaseTick() const;

    std::vector<SPlannedThrow> m_Throws;
};
