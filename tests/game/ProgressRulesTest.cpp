/*
 * Checks the progress rules of CGameData: the defaults for a fresh profile, recording scores and
 * unlocking the next level, skipping with a limited number of chances, unlocking everything,
 * resetting, the total score, and bonus records that only count on the day they were made. Most
 * tests call Reload after a change to show that the change was written and read back. The
 * fixture's clock returns Now, so record time stamps can be compared exactly, and SetClock moves
 * the game's clock to test day changes. The last test checks CPlatformClock's local day numbers on
 * their own.
 */
#include "tests/game/GameTestSupport.h"

#include "platform/PlatformClock.h"

// Records, unlocking, skipping and totals, each checked in memory and in what a reload finds.
using ProgressRules = GameDataTest;

TEST_F(ProgressRules, AFreshProfileHasEveryLevelLockedAndTheStartingCharges)
{
    CGameData& data = Reload();
    // The level table always holds 100 levels, numbered 0 to 99, and the range checks below use
    // these bounds.
    EXPECT_EQ(data.GetLevelTable().GetNumLevels(), 100);
    for (const SLevelEntry& level : data.GetLevelTable().GetLevels())
        EXPECT_EQ(level.m_BestScore, -1) << level.m_Name;
    EXPECT_EQ(data.m_Counters.m_Beams, 3u);
    EXPECT_EQ(data.m_SkipChances, 10u);
    EXPECT_FLOAT_EQ(data.m_Settings.m_MusicVolume, 0.6f);
    EXPECT_FLOAT_EQ(data.m_Settings.m_SoundVolume, 1.0f);
    EXPECT_EQ(data.GetTotalScore(), 0u);
    EXPECT_EQ(data.m_BackgroundName, "bg1");
}

TEST_F(ProgressRules, ABetterScoreBecomesTheRecordAndOpensTheNextLevel)
{
    CGameData& data = Reload();
    EXPECT_FALSE(data.CanPlay(1));
    // RecordScore returns true only when the score beats the stored best, and finishing level 0
    // unlocks level 1.
    EXPECT_TRUE(data.RecordScore(0, 45, 2.5f));
    EXPECT_TRUE(data.CanPlay(1));
    const SLevelEntry& level = data.GetLevelTable().GetLevel(0);
    EXPECT_EQ(level.m_BestScore, 45);
    EXPECT_FLOAT_EQ(level.m_RecordValue, 2.5f);
    // The time stamp comes from the game's clock, which the fixture fixes at Now.
    EXPECT_EQ(level.m_TimeStamp, int(Now));
    EXPECT_EQ(level.GetStars(level.m_BestScore), 2) << "45 of (30, 60) is two stars";

    EXPECT_FALSE(data.RecordScore(0, 45, 9.0f)) << "an equal score is no record";
    // A lower score neither replaces the record nor changes the stored record value of 2.5.
    EXPECT_FALSE(data.RecordScore(0, 10, 9.0f));
    EXPECT_EQ(level.m_BestScore, 45);
    EXPECT_FLOAT_EQ(level.m_RecordValue, 2.5f);

    EXPECT_TRUE(data.RecordScore(1, 0, 0.0f)) << "finishing with no points still opens the next level";
    EXPECT_TRUE(data.CanPlay(2));
    // Refused in turn: a negative score, index -1, index 100 (one past the last level), and a
    // score of 20000000, which is above the allowed range.
    for (auto bad : {std::pair{0, -5}, std::pair{-1, 10}, std::pair{100, 10}, std::pair{0, 20000000}})
        EXPECT_FALSE(data.RecordScore(bad.first, bad.second, 0.0f)) << bad.first << ": " << bad.second;
    // The total is 45 + 0 from level 1, since none of the refused calls counted.
    EXPECT_EQ(data.GetTotalScore(), 45u);
}

TEST_F(ProgressRules, SkippingSpendsAChanceOpensTheNextLevelAndSaves)
{
    CGameData& data = Reload();
    // Level 1 is still locked because level 0 has no record yet, so no chance is spent.
    EXPECT_FALSE(data.SkipLevel(1)) << "a locked level cannot be skipped";
    EXPECT_FALSE(data.SkipLevel(-1));
    EXPECT_FALSE(data.SkipLevel(100));
    EXPECT_EQ(data.m_SkipChances, 10u);

    ASSERT_TRUE(data.SkipLevel(0));
    // A skip on a level with no record marks it finished with a score of 0.
    EXPECT_EQ(data.GetLevelTable().GetLevel(0).m_BestScore, 0);
    EXPECT_TRUE(data.CanPlay(1));
    EXPECT_EQ(data.m_SkipChances, 9u);

    data.RecordScore(1, 80, 0.0f);
    ASSERT_TRUE(data.SkipLevel(1));
    // The record of 80 is higher than a skip's 0, so it stays, and a chance is still spent.
    EXPECT_EQ(data.GetLevelTable().GetLevel(1).m_BestScore, 80) << "skipping keeps a record";

    // The skips were saved: a new start sees them.
    CGameData& again = Reload();
    // The two skips took the 10 starting chances down to 8.
    EXPECT_EQ(again.m_SkipChances, 8u);
    EXPECT_EQ(again.GetLevelTable().GetLevel(0).m_BestScore, 0);
    EXPECT_TRUE(again.CanPlay(2));

    // The 8 remaining chances are spent on levels 2 to 9; each skip unlocks the next level, so
    // every call is allowed.
    for (int i = 2; again.m_SkipChances > 0; ++i)
        ASSERT_TRUE(again.SkipLevel(i));
    // Level 10 is unlocked by the skip on level 9 but there are no chances left, so it stays at
    // -1.
    EXPECT_FALSE(again.SkipLevel(10)) << "no chances left";
    EXPECT_EQ(again.GetLevelTable().GetLevel(10).m_BestScore, -1);
}

TEST_F(ProgressRules, UnlockAllKeepsRecordsAndResetStartsOver)
{
    CGameData& data = Reload();
    data.RecordScore(0, 50, 0.0f);
    data.UnlockAll();
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(data.CanPlay(i)) << i;
    // UnlockAll leaves the existing record of 50 in place.
    EXPECT_EQ(data.GetLevelTable().GetLevel(0).m_BestScore, 50);
    // Levels that had no record get a score of 0 from UnlockAll, and the reload shows that this
    // was saved.
    EXPECT_EQ(Reload().GetLevelTable().GetLevel(57).m_BestScore, 0) << "unlocking is saved";

    m_Data->m_SkipChances = 2;
    m_Data->m_Counters.m_Beams = 40;
    // ResetProgress returns records, skip chances, beams, the current level and the total to a
    // fresh profile's values.
    m_Data->ResetProgress();
    EXPECT_EQ(m_Data->GetLevelTable().GetLevel(0).m_BestScore, -1);
    EXPECT_EQ(m_Data->m_SkipChances, 10u);
    EXPECT_EQ(m_Data->m_Counters.m_Beams, 3u);
    EXPECT_EQ(m_Data->m_CurrentLevelIndex, 0);
    EXPECT_EQ(m_Data->GetTotalScore(), 0u);
}

TEST_F(ProgressRules, TotalIsTheSumOfPositiveRecords)
{
    CGameData& data = Reload();
    data.RecordScore(0, 30, 0.0f);
    data.RecordScore(1, 0, 0.0f);
    data.RecordScore(9, 7, 0.0f);
    // RecountTotal adds 30 + 0 + 7 = 37, the sum of the three records.
    EXPECT_EQ(data.RecountTotal(), 37u);
    data.SaveProgress();
    // The total read back after the reload matches the sum saved before it.
    EXPECT_EQ(Reload().GetTotalScore(), 37u);
}

TEST_F(ProgressRules, ABonusRecordCountsOnlyOnTheDayItWasMade)
{
    CGameData& data = Reload();
    data.RecordScore(9, 12, 0.0f);  // a bonus level, today
    data.RecordScore(0, 40, 0.0f);  // a regular level
    EXPECT_EQ(data.GetTodaysRecord(9), 12);
    // On the day a record was made, the bonus level and the regular level both report it.
    EXPECT_EQ(data.GetTodaysRecord(0), 40);

    // The clock moves two days ahead of the time stamps written above.
    data.SetClock([] { return Now + 2 * 86400u; });
    EXPECT_EQ(data.GetTodaysRecord(9), 0) << "yesterday's bonus record is gone today";
    EXPECT_EQ(data.GetTodaysRecord(0), 40) << "regular records never expire";
    // Level 19 has no record, and index 100 is out of range, so both report 0.
    EXPECT_EQ(data.GetTodaysRecord(19), 0);
    EXPECT_EQ(data.GetTodaysRecord(100), 0);
}

// Moves forward one hour at a time for 20 days and checks that the local day number never goes
// back and never jumps by more than one.
TEST(PlatformClock, DayNumbersStepOncePerLocalDayAcrossYearEnds)
{
    const uint32_t start = 1766880000u; // late December 2025
    int32_t previous = CPlatformClock::GetLocalDayNumber(start);
    for (uint32_t hour = 1; hour < 24 * 20; ++hour)
    {
        int32_t day = CPlatformClock::GetLocalDayNumber(start + hour * 3600u);
        EXPECT_TRUE(day == previous || day == previous + 1) << "hour " << hour;
        previous = day;
    }
    // 20 whole days of seconds after the start must give a day number exactly 20 higher.
    EXPECT_EQ(CPlatformClock::GetLocalDayNumber(start + 20 * 86400u) - CPlatformClock::GetLocalDayNumber(start), 20);
}
