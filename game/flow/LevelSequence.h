#pragma once
#include <string>

class CLevelTable;

// Where play goes from a table index, and what the level is called on screen.
class CLevelSequence
{
public:
    // "Level: 3", "Bonus Level: 10", "Final Level!".
    static std::string Title(int index, const std::string& name, bool bonusLevel);
    // The entry after `index`, or -1 after the last one (the end story follows). An index before the
    // table (nothing chosen yet) continues with the first level.
    static int NextIndex(const CLevelTable& table, int index);
    static bool IsLast(const CLevelTable& table, int index);
    // Makes entry `index` the game state's current level (index, name and the bonus byte). False,
    // changing nothing, for an index outside the table.
    static bool MakeCurrent(int index);
};
