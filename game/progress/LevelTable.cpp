/*
 * Builds the fixed 100-entry level table. The constructor interleaves the 90 rows of
 * kRegularLevels with generated bonus entries at each index IsBonusIndex picks, records every
 * name's index in a hash map and copies the five pack rows. FindLevel goes through LevelIndex,
 * which returns -1 for empty or unknown names. The pack lookups read m_LevelsUpTo as a running end
 * index, so the pack rows must stay in ascending order. CanPlay unlocks a level once the entry
 * before it has a best score of 0 or more.
 */
#include "game/progress/LevelTable.h"

#include <cstdio>
#include <iterator>

namespace
{
// One regular level: its name and the two score thresholds the constructor copies into
// m_ThresholdA and m_ThresholdB.
struct SLevelRow
{
    const char* name;
    int a;
    int b;
};

// The regular levels in play order with their 1-star and 3-star thresholds.
const SLevelRow kRegularLevels[] = {
    {"level_a1_f3", 30, 60},
    {"level_a2_f6", 60, 120},
    {"level_a1_f4", 40, 70},
    {"level_a4_f4_phys", 100, 150},
    {"level_a1_f4_stumps", 40, 70},
    {"level_a1_f6_k1", 45, 110},
    {"level_a4_f8", 100, 220},
    {"level_a3_f12", 90, 205},
    {"level_a1_f4_w1", 30, 120},
    {"level_a3_f9", 100, 180},
    {"level_a2_f8_physr", 65, 135},
    {"level_a2_f19", 85, 290},
    {"level_a2_f8_k2_s1", 75, 200},
    {"level_a1_f4_phys", 30, 70},
    {"level_a3_f10_c1", 90, 190},
    {"level_a3_f15", 120, 245},
    {"level_a1_f3_x1", 30, 60},
    {"level_a2_f6_phys", 90, 180},
    {"level_a1_f1_x5_s3_phys", 25, 50},
    {"level_a1_f8_ch2", 50, 125},
    {"level_a2_f6_x2_s1", 60, 120},
    {"level_a4_f8_s1_phys", 120, 220},
    {"level_a1_f19_x2", 220, 270},
    {"level_a4_f14_s1_e1", 120, 260},
    {"level_a2_f8_x1_i3", 60, 115},
    {"level_a2_f10_s1_k2_c1", 70, 150},
    {"level_a1_f10_sw1", 80, 160},
    {"level_a1_f1_physr", 25, 50},
    {"level_a4_f8_ch2_w1", 110, 200},
    {"level_a3_f3_wm_physr", 70, 150},
    {"level_a2_f10_x2", 130, 170},
    {"level_a1_f6_phys_stones", 60, 125},
    {"level_a3_f10_e2", 90, 195},
    {"level_a4_f11_k4", 140, 240},
    {"level_a1_f7_x3_ch1_w4", 180, 230},
    {"level_a1_f18_saw1", 65, 245},
    {"level_a3_f11_x2", 120, 190},
    {"level_a1_f7_c1_i3", 60, 115},
    {"level_a2_f10_e2", 65, 190},
    {"level_a3_f24", 100, 170},
    {"level_a2_f9_phys", 80, 170},
    {"level_a1_f1_s1_wm", 40, 80},
    {"level_a1_f12_x1_k2_c1", 100, 195},
    {"level_a1_f6_i1_w2_phys", 135, 160},
    {"level_a3_f12_x3", 110, 200},
    {"level_a4_f4_c1", 100, 200},
    {"level_a2_f6_physrot", 100, 150},
    {"level_a3_f4_s1_w3", 70, 155},
    {"level_a3_f9_th4", 90, 180},
    {"level_a3_f10_ch1", 105, 190},
    {"level_a1_f15_x3_i7", 80, 120},
    {"level_a4_f24", 150, 330},
    {"level_a4_f12_wm", 250, 400},
    {"level_a2_f12_ch2", 120, 205},
    {"level_a1_f8_saw2", 35, 50},
    {"level_a1_f23_x1_w1", 200, 330},
    {"level_a1_f6_x4_c4", 40, 95},
    {"level_a4_f22", 150, 320},
    {"level_a1_f8_th6", 80, 120},
    {"level_a4_f8_s3_w2", 110, 170},
    {"level_a1_f10_phys4", 70, 110},
    {"level_a2_f8_i12", 90, 135},
    {"level_a2_f10_x2_s2", 130, 185},
    {"level_a4_f20", 125, 370},
    {"level_a1_f12_x1_i8", 40, 65},
    {"level_a3_f9_x1_w2", 185, 285},
    {"level_a5_f26", 165, 420},
    {"level_a3_f9_ch4", 90, 185},
    {"level_a2_f8_x2_w2", 110, 185},
    {"level_a2_f8_sw1_w2", 190, 270},
    {"level_a1_f6_k1_x2_ch1_phys", 50, 120},
    {"level_a4_f9_e4", 150, 200},
    {"level_a2_f13_x3_i1", 120, 210},
    {"level_a2_f14_w6", 240, 440},
    {"level_a4_f28", 120, 365},
    {"level_a6_f9_x4", 200, 315},
    {"level_a2_f9_x1_i2_w2", 130, 180},
    {"level_a1_f12_x1_sw1_k1", 170, 260},
    {"level_a2_f11_x3", 140, 180},
    {"level_a1_f6_phys", 80, 105},
    {"level_a2_f13_x1_ch1_w1", 150, 225},
    {"level_a1_f17_x2_ch1_w1", 195, 290},
    {"level_a2_f11_ch2_x1", 80, 155},
    {"level_a2_f11_x2_i1_w2", 130, 200},
    {"level_a2_f15_x1_ch2", 150, 215},
    {"level_a1_f10_ch4_x1_w2", 180, 225},
    {"level_a2_f16_x3_k1", 160, 220},
    {"level_a3_f11_x2_s1_ch1_w3", 255, 330},
    {"level_a4_f12_w1_phys", 200, 270},
    {"level_a3_f11_x3_w3_phys", 250, 320},
};
// The constructor takes one row for each non-bonus index. The 100 indices less the 10 that
// IsBonusIndex picks (9, 19, … 99) need exactly 90 rows, or kRegularLevels[regular++] would read
// past the end.
static_assert(sizeof(kRegularLevels) / sizeof(kRegularLevels[0]) == 90);

// Each m_LevelsUpTo is the exclusive end index of its pack, so "Lunch" covers indices 60 to 79.
// The last value must reach NumLevels for GetPackIndex to place index 99.
const SPackEntry kPacks[] = {
    {"Warm Up", 20}, {"Breakfast", 40}, {"Appetizer", 60}, {"Lunch", 80}, {"Brainer", 100},
};
}

CLevelTable::CLevelTable()
{
    // dense_hash_map needs its empty key set before any insert or find. A name equal to that key
    // can be neither stored nor searched, so LevelIndex turns an empty name into -1 before calling
    // find.
    m_Index.set_empty_key(std::string());
    // All entries are known up front, so the vector allocates once.
    m_Levels.reserve(NumLevels);
    // `regular` walks kRegularLevels. `bonus` counts the bonus levels so far and is
    // pre-incremented, so the first one is numbered 01.
    int regular = 0;
    int bonus = 0;
    for (int index = 0; index < NumLevels; ++index)
    {
        SLevelEntry entry;
        if (IsBonusIndex(index))
        {
            // At index 19, bonus becomes 2 and the name is "level_b02". Ten characters and the
            // terminator fit the buffer up to "level_b99".
            char name[24];
            std::snprintf(name, sizeof(name), "level_b%02d", ++bonus);
            entry.m_Name = name;
            entry.m_ThresholdA = 1;
            entry.m_ThresholdB = 3;
        }
        else
        {
            const SLevelRow& row = kRegularLevels[regular++];
            entry.m_Name = row.name;
            entry.m_ThresholdA = row.a;
            entry.m_ThresholdB = row.b;
        }
        m_Levels.push_back(entry);
        // The key is a copy of the stored name. If two rows shared a name, insert would not
        // overwrite, and the map would keep the first index.
        m_Index.insert({m_Levels.back().m_Name, index});
    }
    m_Packs.assign(std::begin(kPacks), std::end(kPacks));
}

SLevelEntry* CLevelTable::FindLevel(const std::string& name)
{
    int index = LevelIndex(name);
    // Both overloads share LevelIndex. Its -1 becomes a null pointer, and any other value indexes
    // m_Levels directly.
    return index < 0 ? nullptr : &m_Levels[size_t(index)];
}

const SLevelEntry* CLevelTable::FindLevel(const std::string& name) const
{
    int index = LevelIndex(name);
    return index < 0 ? nullptr : &m_Levels[size_t(index)];
}

int CLevelTable::LevelIndex(const std::string& name) const
{
    if (name.empty())
        return -1;
    auto found = m_Index.find(name);
    return found == m_Index.end() ? -1 : found->second;
}

int CLevelTable::GetPackIndex(int index) const
{
    if (!IsValidIndex(index))
        return -1;
    // Returns the first pack whose end lies past the index. Index 45 passes the ends 20 and 40 and
    // stops at 60, which is pack 2. The result is -1 only for an index outside the table or past
    // the last pack's end.
    for (size_t pack = 0; pack < m_Packs.size(); ++pack)
        if (index < m_Packs[pack].m_LevelsUpTo)
            return int(pack);
    return -1;
}

int CLevelTable::GetPackStart(int pack) const
{
    if (pack < 0 || pack >= int(m_Packs.size()))
        return -1;
    // A pack starts where the previous one ends, so pack 3 starts at 60.
    return pack == 0 ? 0 : m_Packs[size_t(pack - 1)].m_LevelsUpTo;
}

bool CLevelTable::CanPlay(int index) const
{
    if (!IsValidIndex(index))
        return false;
    // Index 0 is always playable. Any other level needs a best score of 0 or more on the entry
    // before it, bonus entries included, so a -1 there keeps the level locked.
    return index == 0 || m_Levels[size_t(index - 1)].m_BestScore >= 0;
}
