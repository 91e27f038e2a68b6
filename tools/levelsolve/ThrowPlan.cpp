#include "tools/levelsolve/ThrowPlan.h"

#include "core/Check.h"

#include <cstdio>

namespace
{
std::string Point(const Vector2& point)
{
    // Short and readable; the solver plays the text read back, so what is written is what was tried.
    char text[64];
    std::snprintf(text, sizeof(text), "%g,%g", double(point.x), double(point.y));
    return text;
}
}

std::string CThrowPlan::ToText(const std::string& level, const std::vector<std::string>& comment) const
{
    std::string text;
    for (const std::string& line : comment)
        text += "# " + line + "\n";
    text += "level " + level + "\n";
    char line[96];
    for (size_t i = 0; i < m_Throws.size(); ++i)
    {
        const SPlannedThrow& plan = m_Throws[i];
        if (i > 0)
        {
            std::snprintf(line, sizeof(line), "wait %.9g\n", double(plan.m_WaitTicks) / 60.0);
            text += line;
        }
        text += "throw " + Point(plan.m_From) + " pull " + Point(plan.m_Pull) + "\n";
    }
    std::snprintf(line, sizeof(line), "settle %g\n", double(SettleSeconds));
    return text + line;
}

CReplay CThrowPlan::ToReplay(const std::string& level) const
{
    CReplay replay;
    std::string error;
    // Our own text always parses; a failure here is a bug in ToText.
    const bool parsed = CReplay::Parse(ToText(level), replay, error);
    VESK_ASSERT(parsed, "%s", error.c_str());
    (void)parsed;
    return replay;
}

uint32_t CThrowPlan::LastReleaseTick() const
{
    uint32_t tick = 0;
    for (size_t i = 0; i < m_Throws.size(); ++i)
        tick = (i == 0 ? 1 : tick + m_Throws[i].m_WaitTicks + CReplay::ThrowGapTicks) + CReplay::ThrowDragTicks + 1;
    return tick;
}
