/*
 * Maps level-table indices to what comes next and to the title shown on the board. MakeCurrent
 * writes the chosen level into the game data, which the results scene reads.
 */
#include "game/flow/LevelSequence.h"

#include "core/Check.h"
#include "game/progress/GameData.h"

#include <cstdio>

std::string CLevelSequence::Title(int index, const std::string& name, bool bonusLevel)
{
    if (name == "level_b10")
        return "Final Level!";
    char text[48];
    // Indices are 0-based but shown from 1, so index 2 gives "Level: 3".
    std::snprintf(text, sizeof(text), bonusLevel ? "Bonus Level: %d" : "Level: %d", index + 1);
    return text;
}

int CLevelSequence::NextIndex(const CLevelTable& table, int index)
{
    if (index < 0)
        return table.GetNumLevels() > 0 ? 0 : -1;
    // In a five-entry table, index 3 gives 4 and index 4 gives -1.
    return index + 1 < table.GetNumLevels() ? index + 1 : -1;
}

bool CLevelSequence::IsLast(const CLevelTable& table, int index)
{
    return index >= 0 && index + 1 >= table.GetNumLevels();
}

bool CLevelSequence::MakeCurrent(int index)
{
    if (!GGameData || !GGameData->GetLevelTable().IsValidIndex(index))
    {
        VeskLog(LOG_General, "Level flow: level index %d is not in the table; staying where we are", index);
        return false;
    }
    GGameData->m_CurrentLevelIndex = index;
    GGameData->m_CurrentLevelName = GGameData->GetLevelTable().GetLevel(index).m_Name;
    GGameData->m_BonusLevel = CLevelTable::IsBonusIndex(index);
    return true;
}
