/*
 * Checks how CGameData handles player profiles: the four numbered defaults, the profile list file,
 * separate progress for each profile, renaming rules, deletion, the single game.dat file used when
 * profiles are off, and play with no user folder at all. Each test uses Reload as a restart, so
 * any check made after a Reload shows what was read back from the user folder. The current profile
 * decides which progress file the level table, skip chances and settings come from, so each check
 * depends on which profile was selected last.
 */
#include "tests/game/GameTestSupport.h"

#include "game/progress/ProfilesFile.h"

using Profiles = GameDataTest;

TEST_F(Profiles, AFirstStartHasFourNumberedProfilesAndWritesTheList)
{
    // A first start finds no profile list, so it builds the defaults and writes profiles.dat at
    // once, before any progress is saved.
    CGameData& data = Reload();
    ASSERT_EQ(data.GetProfiles().size(), 4u);
    for (unsigned i = 0; i < 4; ++i)
    {
        EXPECT_EQ(data.GetProfiles()[i].m_Name, "Player " + std::to_string(i + 1));
        EXPECT_EQ(data.GetProfiles()[i].m_FileName, "profile" + std::to_string(i + 1) + ".dat");
    }
    EXPECT_EQ(data.GetCurrentProfile(), 0u);
    EXPECT_EQ(data.GetProgressFileName(), "profile1.dat");
    EXPECT_TRUE(UserFileExists("profiles.dat"));
}

TEST_F(Profiles, EachProfileKeepsItsOwnProgressAndTheChoiceSurvivesARestart)
{
    CGameData& data = Reload();
    // The score is saved to profile1.dat only through the explicit SaveProgress call.
    data.RecordScore(0, 55, 0.0f);
    data.SaveProgress();

    // Index 2 is the third profile, so its progress file is profile3.dat.
    ASSERT_TRUE(data.SelectProfile(2));
    EXPECT_EQ(data.GetProgressFileName(), "profile3.dat");
    EXPECT_EQ(data.GetLevelTable().GetLevel(0).m_BestScore, -1) << "another profile starts fresh";
    // SkipLevel saves by itself, so profile3.dat gets a best score of 0 and 9 chances without a
    // SaveProgress call.
    data.SkipLevel(0);

    CGameData& again = Reload();
    // The profile list remembers that the third profile was chosen, so the restart opens it again.
    EXPECT_EQ(again.GetCurrentProfile(), 2u);
    EXPECT_EQ(again.GetLevelTable().GetLevel(0).m_BestScore, 0);
    EXPECT_EQ(again.m_SkipChances, 9u);
    ASSERT_TRUE(again.SelectProfile(0));
    EXPECT_EQ(again.GetLevelTable().GetLevel(0).m_BestScore, 55);
    // Skip chances belong to each profile: the first profile never skipped, so it still has 10.
    EXPECT_EQ(again.m_SkipChances, 10u);

    // With four profiles the valid indices are 0 to 3, so 4 is refused and the selection stays on
    // 0.
    EXPECT_FALSE(again.SelectProfile(4));
    EXPECT_EQ(again.GetCurrentProfile(), 0u);
}

TEST_F(Profiles, RenamingTakesPrintableNamesUpToThirtyTwoBytes)
{
    CGameData& data = Reload();
    ASSERT_TRUE(data.RenameProfile(1, "Ada"));
    // The limit counts bytes, so 32 single-byte characters are the most a name can hold.
    ASSERT_TRUE(data.RenameProfile(3, std::string(32, 'x')));
    // Multi-byte UTF-8 is accepted as long as every sequence is complete and the total stays
    // within 32 bytes.
    ASSERT_TRUE(data.RenameProfile(0, "Zoë 🦉"));
    // Empty, too long, control characters, broken UTF-8 (a stray byte, a cut sequence, an overlong one).
    const std::string refused[] = {"", std::string(33, 'x'), "tab\there", "line\nbreak", std::string("nul\0x", 5),
                                   "del\x7f", "\xff", "cut \xc3", "\xc0\xaf", "\xe2\x82"};
    // Each refused name is tried on profile 1, which already holds "Ada", and the reload below
    // shows that name was kept.
    for (const std::string& name : refused)
        EXPECT_FALSE(data.RenameProfile(1, name)) << "refused: " << name;
    // A valid name is still refused for an index past the fourth profile.
    EXPECT_FALSE(data.RenameProfile(4, "Nobody"));

    CGameData& again = Reload();
    EXPECT_EQ(again.GetProfiles()[0].m_Name, "Zoë 🦉");
    EXPECT_EQ(again.GetProfiles()[1].m_Name, "Ada");
    EXPECT_EQ(again.GetProfiles()[3].m_Name, std::string(32, 'x'));
    // The one profile that was never renamed keeps its numbered default.
    EXPECT_EQ(again.GetProfiles()[2].m_Name, "Player 3");
}

TEST_F(Profiles, DeletingGivesTheProfileItsNumberAndFreshProgressBack)
{
    CGameData& data = Reload();
    data.RenameProfile(0, "Ada");
    data.RecordScore(0, 60, 0.0f);
    data.m_Settings.m_MusicVolume = 0.2f;
    data.SaveProgress();
    data.SelectProfile(1);
    data.RenameProfile(1, "Bo");
    data.RecordScore(0, 33, 0.0f);
    data.SaveProgress();

    // Another profile: its file starts over, the current state is untouched.
    ASSERT_TRUE(data.DeleteProfile(0));
    // Deleting a profile gives it back its numbered default name.
    EXPECT_EQ(data.GetProfiles()[0].m_Name, "Player 1");
    // Profile 1 is current, so its record of 33 in memory is not touched by deleting profile 0.
    EXPECT_EQ(data.GetLevelTable().GetLevel(0).m_BestScore, 33);

    // The current profile: state and file start over, the window mode stays.
    data.m_Settings.m_FullScreen = false;
    ASSERT_TRUE(data.DeleteProfile(1));
    // The window mode is carried over when the current profile is reset, while its records are
    // cleared.
    EXPECT_FALSE(data.m_Settings.m_FullScreen);
    EXPECT_EQ(data.GetProfiles()[1].m_Name, "Player 2");
    EXPECT_EQ(data.GetLevelTable().GetLevel(0).m_BestScore, -1);
    // Index 7 is past the four profiles, so nothing is deleted.
    EXPECT_FALSE(data.DeleteProfile(7));

    CGameData& again = Reload();
    EXPECT_EQ(again.GetCurrentProfile(), 1u);
    EXPECT_EQ(again.GetLevelTable().GetLevel(0).m_BestScore, -1);
    again.SelectProfile(0);
    // Profile 0's file was reset by the delete, so its record of 60 is gone.
    EXPECT_EQ(again.GetLevelTable().GetLevel(0).m_BestScore, -1);
    // The 0.2 music volume was saved in profile 0's file, so after the delete it is back to the
    // 0.6 default.
    EXPECT_FLOAT_EQ(again.m_Settings.m_MusicVolume, 0.6f);
}

TEST_F(Profiles, WithoutProfileFilesProgressGoesToOneGameFile)
{
    // Reload(false) starts with profiles off, and all progress then goes to one fixed file.
    CGameData& data = Reload(false);
    EXPECT_EQ(data.GetProgressFileName(), "game.dat");
    data.RecordScore(0, 31, 0.0f);
    data.SaveProgress();
    EXPECT_TRUE(UserFileExists("game.dat"));
    // With profiles off, neither the profile list nor any numbered profile file is created.
    EXPECT_FALSE(UserFileExists("profiles.dat"));
    EXPECT_FALSE(UserFileExists("profile1.dat"));
    EXPECT_EQ(Reload(false).GetLevelTable().GetLevel(0).m_BestScore, 31);
}

TEST_F(Profiles, WithoutAUserFolderNothingIsWrittenAndPlayGoesOn)
{
    // An empty user folder path leaves the game with nowhere to write files.
    CGameData data{std::string()};
    // The skip still works in memory even though it cannot be saved.
    EXPECT_TRUE(data.SkipLevel(0));
    EXPECT_FALSE(data.SaveProgress());
    // The spent chance stays spent even though SaveProgress failed.
    EXPECT_EQ(data.m_SkipChances, 9u);
}
