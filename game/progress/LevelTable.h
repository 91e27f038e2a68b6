#pragma once
#include "game/progress/LevelEntry.h"
#include "game/progress/PackEntry.h"

#include <sparsehash/dense_hash_map>

#include <string>
#include <vector>

// The game's 100 levels in play order, grouped in five packs of 20: the 90 regular levels with a
// bonus level after every ninth ("level_b01" at index 9 … "level_b10" at 99), and the records the
// player made on them. Looks levels up by name. Main thread only.
class CLevelTable
{
public:
    static constexpr int NumLevels = 100;
    static constexpr int NumPacks = 5;

    // The fresh table: every level locked.
    CLevelTable();

    int GetNumLevels() const { return int(m_Levels.size()); }
    SLevelEntry& GetLevel(int index) { return m_Levels[size_t(index)]; }
    const SLevelEntry& GetLevel(int index) const { return m_Levels[size_t(index)]; }
    bool IsValidIndex(int index) const { return index >= 0 && index < GetNumLevels(); }
    std::vector<SLevelEntry>& GetLevels() { return m_Levels; }
    const std::vector<SLevelEntry>& GetLevels() const { return m_Levels; }
    const std::vector<SPackEntry>& GetPacks() const { return m_Packs; }

    // The entry of that name, or null.
    SLevelEntry* FindLevel(const std::string& name);
    const SLevelEntry* FindLevel(const std::string& name) const;
    // The table index of that name, or -1.
    int LevelIndex(const std::string& name) const;

    // Bonus levels end each half of a pack: index 9, 19, … 99.
    static bool IsBonusIndex(int index) { return index >= 0 && (index + 1) % 10 == 0; }
    // The pack an index lies in (0-based), or -1 outside the table.
    int GetPackIndex(int index) const;
    // The first table index of a pack, or -1 for no such pack.
    int GetPackStart(int pack) const;

    // A level can be played when it is the first one or its predecessor has a record (finished or skipped).
    bool CanPlay(int index) const;

private:
    std::vector<SLevelEntry> m_Levels;
    std::vector<SPackEntry> m_Packs;
    google::dense_hash_map<std::string, int> m_Index;
};
