// The profiles and settings screens as the player uses them with the mouse and keyboard, and what of
// it is still there when the game starts again over the same user folder.
#include "tests/game/menus/MenuTestScene.h"

#include "gui/SliderNode.h"
#include "scene/World.h"

namespace
{
// Screens driven by clicks and keys, whose saved state is checked by loading the user folder
// again.
class MenuSettingsTest : public MenuTest
{
protected:
    // Leaving the screen (a scene change) is when it saves.
    void Leave()
    {
        GWorld->Clear();
        // Objects marked for destruction are released now, so their teardown runs before the test
        // goes on.
        CObject::ReleaseDestroyedObjects();
    }
};
} // namespace

TEST_F(MenuSettingsTest, ProfilesAreChosenRenamedAndDeletedAcrossARestart)
{
    Load("menu_profiles");
    EXPECT_TRUE(Find("Panel.Profile1.Star")->IsVisible());
    // Profiles count from zero: "Player 2" is profile 1.
    Click(512, 359); // Player 2
    EXPECT_EQ(GGameData->GetCurrentProfile(), 1u);
    EXPECT_TRUE(Find("Panel.Profile2.Star")->IsVisible());
    EXPECT_FALSE(Find("Panel.Profile1.Star")->IsVisible());

    Click(382, 628); // Change Name
    EXPECT_EQ(TextOf("ChangeName.Label"), "Accept Name");
    // Esc cancels the edit and stays on the profiles screen.
    Key(27);
    EXPECT_EQ(SceneName(), "menu_profiles");
    EXPECT_EQ(GGameData->GetProfiles()[1].m_Name, "Player 2") << "Esc keeps the old name";

    Click(382, 628);
    // Eight backspaces erase the eight characters of "Player 2" before typing the new name.
    Type(std::string(8, '\b') + "Mossy"); // "Player 2" erased
    // Enter accepts the name and sets the label back to "Change Name".
    Key(13);
    EXPECT_EQ(GGameData->GetProfiles()[1].m_Name, "Mossy");
    EXPECT_EQ(TextOf("ChangeName.Label"), "Change Name");
    GGameData->GetLevelTable().GetLevel(0).m_BestScore = 50;
    // Progress is saved explicitly, so the reload below reads both the profile and the best score.
    GGameData->SaveProgress();

    CGameData& restarted = Reload(true);
    EXPECT_EQ(restarted.GetCurrentProfile(), 1u);
    EXPECT_EQ(restarted.GetProfiles()[1].m_Name, "Mossy");
    EXPECT_EQ(restarted.GetLevelTable().GetLevel(0).m_BestScore, 50);
    // The reloaded data becomes the global, so the next screen works on it.
    GGameData = &restarted;

    Leave();
    Load("menu_profiles");
    Click(642, 628); // Delete Profile
    ASSERT_TRUE(Find("DeleteMsgBox")->IsVisible()) << "deleting asks first";
    Click(607, 438); // No
    EXPECT_FALSE(Find("DeleteMsgBox")->IsVisible());
    EXPECT_EQ(GGameData->GetProfiles()[1].m_Name, "Mossy");
    Click(642, 628);
    Click(417, 438); // Yes
    // Deleting resets the profile's name to "Player 2" and locks level 0 again.
    EXPECT_EQ(GGameData->GetProfiles()[1].m_Name, "Player 2");
    EXPECT_TRUE(GGameData->GetLevelTable().GetLevel(0).IsLocked());

    CGameData& again = Reload(true);
    EXPECT_EQ(again.GetProfiles()[1].m_Name, "Player 2");
    EXPECT_TRUE(again.GetLevelTable().GetLevel(0).IsLocked()) << "the deleted profile's progress is gone";
}

TEST_F(MenuSettingsTest, VolumesPersistInTheProfileAndAimHelpSwitches)
{
    Load("menu_settings_pc");
    auto* music = Cast<CSliderNode>(Find("Panel.MusicSlider.Slider"));
    ASSERT_NE(music, nullptr);
    EXPECT_FLOAT_EQ(music->GetValue(), 0.6f) << "the profile's default music volume";
    // The track starts at x 442 and is 232 px wide: value 0.6 sits at x 581.2 and 0.2 at x 488.4.
    Drag(442 + 0.6f * 232, 274, 442 + 0.2f * 232, 274);
    EXPECT_NEAR(GGameData->m_Settings.m_MusicVolume, 0.2f, 0.02f);

    EXPECT_FALSE(GGameData->m_AimHelp);
    Click(512, 491); // Aim Help
    EXPECT_TRUE(GGameData->m_AimHelp) << "the switch the levels read";
    EXPECT_EQ(TextOf("Panel.AimHelp.Label"), "Aim Help: On");
    Leave();

    EXPECT_NEAR(Reload(true).m_Settings.m_MusicVolume, 0.2f, 0.02f);
    // The sound volume was never touched and stays at 1.0.
    EXPECT_FLOAT_EQ(m_Data->m_Settings.m_SoundVolume, 1.0f);
}

// Resetting the progress waits for "Yes".
TEST_F(MenuSettingsTest, ResetAsksAndThenLocksEveryLevel)
{
    GGameData->GetLevelTable().GetLevel(0).m_BestScore = 60;
    Load("menu_settings_pc");
    Click(512, 555); // Reset Progress
    ASSERT_TRUE(Find("Panel.ResetConfirm")->IsVisible());
    // No closes the confirmation and leaves the best score of 60.
    Click(607, 438); // No
    EXPECT_EQ(GGameData->GetLevelTable().GetLevel(0).m_BestScore, 60);
    Click(512, 555);
    Click(417, 438); // Yes
    EXPECT_TRUE(GGameData->GetLevelTable().GetLevel(0).IsLocked());
    // After Yes level 0 is locked, and it is still locked after a reload, so the reset was saved.
    EXPECT_TRUE(Reload(true).GetLevelTable().GetLevel(0).IsLocked());
}
