/*
 * Registers the level entry's fields as editable properties and grades a score into 0 to 3 stars.
 */
#include "game/progress/LevelEntry.h"

VESK_IMPLEMENT_STRUCT(SLevelEntry)

void SLevelEntry::InitStruct(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Name, IProperty::PF_Editable);
    VESK_PROPERTY(builder, ThresholdA, IProperty::PF_Editable);
    VESK_PROPERTY(builder, ThresholdB, IProperty::PF_Editable);
    VESK_PROPERTY(builder, BestScore, IProperty::PF_Editable);
    VESK_PROPERTY(builder, RecordValue, IProperty::PF_Editable);
    VESK_PROPERTY(builder, TimeStamp, IProperty::PF_Editable);
}

// Checked from the top: with A=100 and B=200, two stars start at 150, so 199 gives 2, 149 gives 1
// and 99 gives 0.
int SLevelEntry::GetStars(int score) const
{
    if (score >= m_ThresholdB)
        return 3;
    if (score >= GetTwoStarThreshold())
        return 2;
    return score >= m_ThresholdA ? 1 : 0;
}
