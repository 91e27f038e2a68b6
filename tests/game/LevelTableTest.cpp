/*
 * Checks CLevelTable and SLevelEntry against a separate copy of the designers' list. The table
 * holds ninety regular levels in list order with their two thresholds, plus a level_bNN bonus
 * level at every tenth index. It also splits into five packs of twenty, finds levels by exact
 * name, gives stars from the thresholds and decides which levels can be played from the recorded
 * best scores.
 */
#include "game/progress/LevelTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <vector>

namespace
{
// The regular levels as the level designers handed them over, "name a b" separated by ";", kept apart from the
// game's own table so that a slip in either shows.
const char* kRegularLevels =
    "level_a1_f3 30 60; level_a2_f6 60 120; level_a1_f4 40 70; level_a4_f4_phys 100 150; "
    "level_a1_f4_stumps 40 70; level_a1_f6_k1 45 110; level_a4_f8 100 220; level_a3_f12 90 205; "
    "level_a1_f4_w1 30 120; level_a3_f9 100 180; level_a2_f8_physr 65 135; level_a2_f19 85 290; "
    "level_a2_f8_k2_s1 75 200; level_a1_f4_phys 30 70; level_a3_f10_c1 90 190; level_a3_f15 120 245; "
    "level_a1_f3_x1 30 60; level_a2_f6_phys 90 180; level_a1_f1_x5_s3_phys 25 50; "
    "level_a1_f8_ch2 50 125; level_a2_f6_x2_s1 60 120; level_a4_f8_s1_phys 120 220; "
    "level_a1_f19_x2 220 270; level_a4_f14_s1_e1 120 260; level_a2_f8_x1_i3 60 115; "
    "level_a2_f10_s1_k2_c1 70 150; level_a1_f10_sw1 80 160; level_a1_f1_physr 25 50; "
    "level_a4_f8_ch2_w1 110 200; level_a3_f3_wm_physr 70 150; level_a2_f10_x2 130 170; "
    "level_a1_f6_phys_stones 60 125; level_a3_f10_e2 90 195; level_a4_f11_k4 140 240; "
    "level_a1_f7_x3_ch1_w4 180 230; level_a1_f18_saw1 65 245; level_a3_f11_x2 120 190; "
    "level_a1_f7_c1_i3 60 115; level_a2_f10_e2 65 190; level_a3_f24 100 170; level_a2_f9_phys 80 170; "
    "level_a1_f1_s1_wm 40 80; level_a1_f12_x1_k2_c1 100 195; level_a1_f6_i1_w2_phys 135 160; "
    "level_a3_f12_x3 110 200; level_a4_f4_c1 100 200; level_a2_f6_physrot 100 150; "
    "level_a3_f4_s1_w3 70 155; level_a3_f9_th4 90 180; level_a3_f10_ch1 105 190; "
    "level_a1_f15_x3_i7 80 120; level_a4_f24 150 330; level_a4_f12_wm 250 400; level_a2_f12_ch2 120 205; "
    "level_a1_f8_saw2 35 50; level_a1_f23_x1_w1 200 330; level_a1_f6_x4_c4 40 95; level_a4_f22 150 320; "
    "level_a1_f8_th6 80 120; level_a4_f8_s3_w2 110 170; level_a1_f10_phys4 70 110; "
    "level_a2_f8_i12 90 135; level_a2_f10_x2_s2 130 185; level_a4_f20 125 370; level_a1_f12_x1_i8 40 65; "
    "level_a3_f9_x1_w2 185 285; level_a5_f26 165 420; level_a3_f9_ch4 90 185; level_a2_f8_x2_w2 110 185; "
    "level_a2_f8_sw1_w2 190 270; level_a1_f6_k1_x2_ch1_phys 50 120; level_a4_f9_e4 150 200; "
    "level_a2_f13_x3_i1 120 210; level_a2_f14_w6 240 440; level_a4_f28 120 365; level_a6_f9_x4 200 315; "
    "level_a2_f9_x1_i2_w2 130 180; level_a1_f12_x1_sw1_k1 170 260; level_a2_f11_x3 140 180; "
    "level_a1_f6_phys 80 105; level_a2_f13_x1_ch1_w1 150 225; level_a1_f17_x2_ch1_w1 195 290; "
    "level_a2_f11_ch2_x1 80 155; level_a2_f11_x2_i1_w2 130 200; level_a2_f15_x1_ch2 150 215; "
    "level_a1_f10_ch4_x1_w2 180 225; level_a2_f16_x3_k1 160 220; level_a3_f11_x2_s1_ch1_w3 255 330; "
    "level_a4_f12_w1_phys 200 270; level_a3_f11_x3_w3_phys 250 320; "
    ;

// One row of the list; a and b are compared with the level's m_ThresholdA and m_ThresholdB.
struct SExpected
{
    std::string name;
    int a;
    int b;
};

// Splits the list at each ';' and reads name, a and b from each item, so "level_a1_f3 30 60" gives
// {level_a1_f3, 30, 60}.
std::vector<SExpected> ParseRegular()
{
    std::vector<SExpected> rows;
    std::stringstream all(kRegularLevels);
    std::string item;
    while (std::getline(all, item, ';'))
    {
        std::stringstream fields(item);
        SExpected row;
        // The whitespace left after the final ';' has no fields and is skipped; any other item
        // that fails to parse is dropped too, and the size assertion in the test then catches it.
        if (fields >> row.name >> row.a >> row.b)
            rows.push_back(row);
    }
    return rows;
}
}

TEST(LevelTable, HoldsTheNinetyRegularLevelsInOrderWithABonusLevelAfterEveryNinth)
{
    const CLevelTable table;
    const std::vector<SExpected> regular = ParseRegular();
    // 90 regular plus 10 bonus levels make the table's 100.
    ASSERT_EQ(regular.size(), 90u);
    ASSERT_EQ(table.GetNumLevels(), 100);

    size_t next = 0;
    int bonus = 0;
    for (int i = 0; i < table.GetNumLevels(); ++i)
    {
        const SLevelEntry& level = table.GetLevel(i);
        SCOPED_TRACE("index " + std::to_string(i));
        EXPECT_EQ(level.m_BestScore, -1) << "a fresh table has every level locked";
        // Indexes 9, 19, …, 99 are the bonus slots; index 49 is the fifth, level_b05, as the name
        // lookup test expects.
        if ((i + 1) % 10 == 0)
        {
            char name[24];
            // %02d pads the number, so 1 gives "level_b01" and 10 gives "level_b10".
            std::snprintf(name, sizeof(name), "level_b%02d", ++bonus);
            EXPECT_TRUE(CLevelTable::IsBonusIndex(i));
            EXPECT_EQ(level.m_Name, name);
            EXPECT_EQ(level.m_ThresholdA, 1);
            EXPECT_EQ(level.m_ThresholdB, 3);
            continue;
        }
        EXPECT_FALSE(CLevelTable::IsBonusIndex(i));
        // An assertion, so an extra regular slot in the table stops the test before reading past
        // the parsed rows.
        ASSERT_LT(next, regular.size());
        EXPECT_EQ(level.m_Name, regular[next].name);
        EXPECT_EQ(level.m_ThresholdA, regular[next].a);
        EXPECT_EQ(level.m_ThresholdB, regular[next].b);
        ++next;
    }
    EXPECT_EQ(table.GetLevel(9).m_Name, "level_b01");
    EXPECT_EQ(table.GetLevel(99).m_Name, "level_b10");
    EXPECT_EQ(table.GetLevel(0).m_Name, "level_a1_f3");
    // Index 98 holds the last regular level, because 99 is a bonus slot.
    EXPECT_EQ(table.GetLevel(98).m_Name, "level_a3_f11_x3_w3_phys");
}

TEST(LevelTable, PacksSplitTheTableIntoFiveTwenties)
{
    const CLevelTable table;
    const char* names[] = {"Warm Up", "Breakfast", "Appetizer", "Lunch", "Brainer"};
    ASSERT_EQ(table.GetPacks().size(), 5u);
    for (int pack = 0; pack < 5; ++pack)
    {
        EXPECT_EQ(table.GetPacks()[size_t(pack)].m_Name, names[pack]);
        // m_LevelsUpTo is where the next pack starts (20, 40, …, 100), and GetPackStart gives 0,
        // 20, …, 80.
        EXPECT_EQ(table.GetPacks()[size_t(pack)].m_LevelsUpTo, 20 * (pack + 1));
        EXPECT_EQ(table.GetPackStart(pack), 20 * pack);
    }
    struct
    {
        int index;
        int pack;
    } cases[] = {{-1, -1}, {0, 0}, {9, 0}, {19, 0}, {20, 1}, {39, 1}, {40, 2}, {79, 3}, {80, 4}, {99, 4}, {100, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(table.GetPackIndex(c.index), c.pack) << "index " << c.index;
    EXPECT_EQ(table.GetPackStart(5), -1);
    EXPECT_EQ(table.GetPackStart(-1), -1);
}

TEST(LevelTable, FindsLevelsByNameOnly)
{
    CLevelTable table;
    EXPECT_EQ(table.LevelIndex("level_a1_f3"), 0);
    EXPECT_EQ(table.LevelIndex("level_b05"), 49);
    EXPECT_EQ(table.LevelIndex("level_a1_f6_phys"), 87) << "not confused with level_a1_f6_phys_stones";
    EXPECT_EQ(table.LevelIndex("level_a1_f6_phys_stones"), 34);
    // The empty name, a bonus number past the tenth, a change of case and a trailing space all
    // miss, so the match is exact and case-sensitive.
    for (const char* missing : {"", "level_b11", "LEVEL_A1_F3", "level_a1_f3 "})
    {
        EXPECT_EQ(table.LevelIndex(missing), -1) << missing;
        EXPECT_EQ(table.FindLevel(missing), nullptr) << missing;
    }
    ASSERT_NE(table.FindLevel("level_b10"), nullptr);
    // The returned pointer is the table's own entry, with the same address as GetLevel(99).
    EXPECT_EQ(table.FindLevel("level_b10"), &table.GetLevel(99));
}

TEST(LevelEntry, TwoStarThresholdIsHalfwayRoundedDownAndStarsFollowTheThresholds)
{
    struct
    {
        int a, b, mid;
    } thresholds[] = {{30, 60, 45}, {35, 50, 42}, {25, 50, 37}, {1, 3, 2}, {220, 270, 245}, {135, 160, 147}, {0, 0, 0}};
    for (const auto& t : thresholds)
    {
        SLevelEntry level;
        level.m_ThresholdA = t.a;
        level.m_ThresholdB = t.b;
        EXPECT_EQ(level.GetTwoStarThreshold(), t.mid) << t.a << ", " << t.b;
    }

    SLevelEntry level;
    level.m_ThresholdA = 35;
    level.m_ThresholdB = 50; // 2 stars from 42
    struct
    {
        int score, stars;
    } scores[] = {{-1, 0}, {0, 0}, {34, 0}, {35, 1}, {41, 1}, {42, 2}, {49, 2}, {50, 3}, {5000, 3}};
    for (const auto& s : scores)
        EXPECT_EQ(level.GetStars(s.score), s.stars) << "score " << s.score;
}

TEST(LevelTable, OnlyTheFirstLevelIsOpenUntilItsPredecessorHasARecord)
{
    CLevelTable table;
    EXPECT_TRUE(table.CanPlay(0));
    for (int i = 1; i < 100; ++i)
        EXPECT_FALSE(table.CanPlay(i)) << i;
    // Indexes outside the table are never playable.
    EXPECT_FALSE(table.CanPlay(-1));
    EXPECT_FALSE(table.CanPlay(100));

    // A best score of 0 counts as a record, unlike the -1 of a locked level.
    table.GetLevel(0).m_BestScore = 0; // finished with nothing, or skipped
    EXPECT_TRUE(table.CanPlay(1));
    EXPECT_FALSE(table.CanPlay(2));
    // A record on level 8 opens level 9, but level 8 stays closed because level 7 has none.
    table.GetLevel(8).m_BestScore = 12;
    EXPECT_TRUE(table.CanPlay(9)) << "a bonus level opens like any other";
    EXPECT_FALSE(table.CanPlay(8)) << "a record further on does not open the levels before it";
}
