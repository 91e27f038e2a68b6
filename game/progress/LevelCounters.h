#pragma once
#include "core/Name.h"

// The counters of the level being played that undo restores: the gameplay keeps one live copy and
// one taken before each throw.
struct SLevelCounters
{
    static constexpr int NumScoreTypes = 10;

    int m_LevelScore = 60;
    int m_FinalScore = 0;
    int m_Throws = 0;
    unsigned char m_MergeStreak = 0;
    CName m_LastMergedKind;
    short m_ThrowCount = 0;
    unsigned m_Beams = 3; // aim-help charges
    bool m_ScoringSuppressed = false;
    short m_ScoreTypeCounts[NumScoreTypes] = {};
};
