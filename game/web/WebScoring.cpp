#include "game/web/WebScoring.h"

#include "core/Check.h"
#include "game/progress/GameData.h"

namespace
{
WebScoreSink& Sink()
{
    static WebScoreSink sink;
    return sink;
}
}

void SetWebScoreSink(WebScoreSink sink)
{
    Sink() = std::move(sink);
}

void AwardWebPoints(int points, int type, const Vector3& position, CNode* source)
{
    if (type < 0 || type >= SLevelCounters::NumScoreTypes)
    {
        VeskLog(LOG_General, "score type %d is out of range; %d points not awarded", type, points);
        return;
    }
    // The level flow's sink keeps the score; without one the awards are only counted per type.
    if (Sink())
        Sink()(SWebScoreAward{points, type, position, source});
    else if (GGameData)
        ++GGameData->m_Counters.m_ScoreTypeCounts[type];
}
