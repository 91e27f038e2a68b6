#pragma once
#include "reflection/PropertyBuilder.h"

#include <string>

// One row of the level table: the level (also its scene and thumbnail name), its star thresholds and
// the player's record on it. A best score of -1 means never finished (and keeps the next level locked).
struct SLevelEntry
{
    VESK_DECLARE_STRUCT(SLevelEntry)
    void InitStruct(CPropertyBuilder& builder);

    static constexpr int Locked = -1;

    // The 2-star threshold: halfway between the two others, rounded down.
    int GetTwoStarThreshold() const { return m_ThresholdA + (m_ThresholdB - m_ThresholdA) / 2; }
    // 0 to 3 stars for a score against the thresholds.
    int GetStars(int score) const;
    bool IsLocked() const { return m_BestScore < 0; }

    std::string m_Name;
    int m_ThresholdA = 0; // one star from here
    int m_ThresholdB = 0; // three stars from here
    int m_BestScore = Locked;
    float m_RecordValue = 0.0f; // a counter of the game state copied when the record was made
    int m_TimeStamp = 0;        // when the record was made, seconds since 1970 (bonus levels keep a day's record)
};
