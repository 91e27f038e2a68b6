// The game from its first scene to play and back, driven by clicks on the menu scenes the data build
// writes: splash, title, main menu, level menu, the first level, its results, the next level, the options
// and back to the menu; and the level menu's refusals.
#include "tests/game/menus/MenuTestScene.h"

#include "game/menus/GOGameplayOptions.h"
#include "game/menus/GOMenu.h"
#include "game/menus/GOMenuLevels.h"
#include "scene/World.h"

#include <functional>
#include <vector>

namespace
{
class MenuFlowTest : public MenuTest
{
protected:
    CGOMenuLevels* LevelMenu() const
    {
        std::vector<CNode*> found;
        GWorld->GetRootNode()->GetChildrenByClass(CGOMenuLevels::GetStaticClass(), found, true);
        return found.empty() ? nullptr : Cast<CGOMenuLevels>(found[0]);
    }
    CGOMenu* Menu() const { return Cast<CGOMenu>(Find("Menu")); }
    CGOGameplayOptions* Options() const
    {
        std::vector<CNode*> found;
        GWorld->GetRootNode()->GetChildrenByClass(CGOGameplayOptions::GetStaticClass(), found, true);
        return found.empty() ? nullptr : Cast<CGOGameplayOptions>(found[0]);
    }
};
} // namespace

TEST_F(MenuFlowTest, ClicksLeadFromTheSplashIntoALevelAndBackToTheMenu)
{
    Load("splash_zeq");
    Click(512, 384);
    ASSERT_TRUE(ReachScene("start")) << "a click cuts the splash short";
    EXPECT_EQ(m_Recorder.m_Music, std::vector<std::string>{"logo"});
    Click(512, 384);
    ASSERT_TRUE(ReachScene("menu_pc")) << "a click on the title goes to the menu, by its desktop name";
    ASSERT_NE(Menu(), nullptr);
    ASSERT_NE(Find("Game"), nullptr) << "the main buttons are the menu's body";
    EXPECT_EQ(TextOf("MoreFun.PlayerName"), "Hello,|Player 1");

    Click(512, 235); // Play
    ASSERT_NE(LevelMenu(), nullptr);
    EXPECT_EQ(GGameData->m_MenuDepth, 1);
    EXPECT_EQ(Find("Game"), nullptr);
    EXPECT_EQ(LevelMenu()->GetSelectedLevel(), 0) << "a new player starts at the first level";

    Click(512, 710); // Play the centred level
    ASSERT_TRUE(ReachScene("gameplay")) << "without the story scene the first level starts at once";
    EXPECT_EQ(GGameData->m_CurrentLevelName, "level_a1_f3");

    GGameData->m_Counters.m_LevelScore = 60;
    Send("LevelCompleted");
    ASSERT_TRUE(ReachScene("results"));
    Tick(8.0f); // the count, then the buttons
    Click(537, 636); // Next
    ASSERT_TRUE(ReachScene("gameplay"));
    EXPECT_EQ(GGameData->m_CurrentLevelIndex, 1);
    EXPECT_FALSE(GGameData->GetLevelTable().GetLevel(0).IsLocked()) << "the first level keeps its score";

    Key(27); // the options over the level
    Tick(0.5f);
    Click(512, 554); // Menu
    ASSERT_TRUE(ReachScene("menu_pc"));
    EXPECT_EQ(GGameData->m_MenuDepth, 0) << "the options lead to the main buttons";
    EXPECT_NE(Find("Game"), nullptr);
    Click(512, 318); // Settings: the menu answers after a level left through its options
    ASSERT_NE(Menu(), nullptr);
    EXPECT_EQ(Menu()->GetSubMenuScene(), "menu_settings");
}

// The options stop the level's panel while they are open, however they close: the resume button, Esc,
// or restarting the level.
TEST_F(MenuFlowTest, TheOptionsPauseTheLevelsPanelUntilTheyClose)
{
    struct Case
    {
        const char* name;
        std::function<void()> close;
    };
    const std::vector<Case> cases = {
        {"resume", [&] { Click(512, 298); }},
        {"esc", [&] { Key(27); }},
        {"restart", [&] { Click(512, 362); }},
    };
    for (const Case& c : cases)
    {
        GGameData->m_CurrentLevelIndex = 0;
        GGameData->m_CurrentLevelName = "level_a1_f3";
        Load("gameplay");
        Tick(1.0f);
        CNode* panel = Find("Panel");
        ASSERT_NE(panel, nullptr);
        ASSERT_FALSE(panel->IsPaused());
        Key(27);
        Tick(0.5f);
        ASSERT_NE(Options(), nullptr) << c.name;
        EXPECT_TRUE(panel->IsPaused()) << c.name << ": the panel stands still behind the options";
        c.close();
        Tick(0.5f);
        EXPECT_FALSE(panel->IsPaused()) << c.name << ": closing the options resumes the panel";
        Tick(1.0f);
        EXPECT_EQ(Options(), nullptr) << c.name;
    }
}

// The results' menu button goes back to the level list; Esc there goes to the main buttons, and Esc
// on the main buttons asks before quitting.
TEST_F(MenuFlowTest, TheResultsLeadBackToTheLevelsAndEscStepsBackOneScreen)
{
    GGameData->m_CurrentLevelIndex = 0;
    GGameData->m_CurrentLevelName = "level_a1_f3";
    GGameData->m_Counters.m_LevelScore = 45;
    Load("results");
    Tick(8.0f);
    Click(187, 636); // Menu
    ASSERT_TRUE(ReachScene("menu_pc"));
    ASSERT_NE(LevelMenu(), nullptr);
    EXPECT_EQ(LevelMenu()->GetSelectedLevel(), 0) << "the level just played stays centred";

    Key(27);
    EXPECT_EQ(LevelMenu(), nullptr);
    EXPECT_NE(Find("Game"), nullptr);
    CNode* box = Find("Game.QuitMsgBox");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsVisible());
    Key(27);
    EXPECT_TRUE(box->IsVisible()) << "Esc on the main buttons asks to quit";
    Click(607, 428); // No
    Tick(1.0f); // the button's bounce, then the box fades
    EXPECT_FALSE(box->IsVisible());
    EXPECT_EQ(SceneName(), "menu_pc");
}

// A level whose predecessor was never finished refuses with "error", from the play button and from
// its card; skipping the level in the way opens the next one and uses a chance.
TEST_F(MenuFlowTest, LockedLevelsRefuseAndSkippingOpensTheNext)
{
    Load("menu_levels");
    CGOMenuLevels* menu = LevelMenu();
    ASSERT_NE(menu, nullptr);
    Click(662, 290); // the card right of the centre
    Tick(1.0f);
    ASSERT_EQ(menu->GetSelectedLevel(), 1);
    m_Recorder.Clear();
    Click(512, 710);
    Click(512, 290); // the centred card
    EXPECT_EQ(m_Recorder.Count("error"), 2);
    EXPECT_TRUE(GWorld->GetPendingSceneName().empty()) << "a locked level does not start";

    menu->SelectLevel(0, false);
    Tick(0.2f);
    Click(845, 626); // Skip
    ASSERT_NE(Find("SkipMsgBox"), nullptr);
    EXPECT_TRUE(Find("SkipMsgBox")->IsVisible());
    EXPECT_EQ(TextOf("SkipMsgBox.Info.Text"), "Do you want to skip current level?|( 10 chances left )");
    Click(417, 438); // Yes
    Tick(1.0f);
    EXPECT_EQ(GGameData->m_SkipChances, 9u);
    EXPECT_TRUE(GGameData->CanPlay(1));
    EXPECT_EQ(menu->GetSelectedLevel(), 1) << "the menu moves on to the level skipped to";
    EXPECT_EQ(Reload(true).m_SkipChances, 9u) << "the skip is saved";
}

// With no skip chance left the skip button only answers "error".
TEST_F(MenuFlowTest, NoSkipChancesLeftOnlyPlaysError)
{
    GGameData->m_SkipChances = 0;
    Load("menu_levels");
    m_Recorder.Clear();
    Click(845, 626);
    EXPECT_EQ(m_Recorder.Count("error"), 1);
    EXPECT_FALSE(Find("SkipMsgBox")->IsVisible());
}

// A level finished between its thresholds shows two stars on its card; the thumbnail falls back to the
// neutral picture when the level has none.
TEST_F(MenuFlowTest, CardsShowTheStarsEarned)
{
    SLevelEntry& first = GGameData->GetLevelTable().GetLevel(0); // thresholds 30 and 60
    first.m_BestScore = 45;
    Load("menu_levels");
    CNode* card = Find("CoverFlow.Level1");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->FindChildByName("S1")->IsVisible());
    EXPECT_TRUE(card->FindChildByName("S2")->IsVisible());
    EXPECT_FALSE(card->FindChildByName("S3")->IsVisible());
    EXPECT_FALSE(card->FindChildByName("Lock")->IsVisible());
    EXPECT_TRUE(Find("CoverFlow.Level3")->FindChildByName("Lock")->IsVisible());
    EXPECT_EQ(CGOMenuLevels::ThumbnailTexture("level_that_has_no_picture"), CGOMenuLevels::ThumbnailPlaceholder);
}

// Every main button opens its sub menu and Back returns to the main buttons.
TEST_F(MenuFlowTest, EveryMainButtonOpensItsScreenAndBackReturns)
{
    Load("menu_pc");
    struct SCase
    {
        float y;
        const char* scene;
    };
    for (const SCase& c : {SCase{318, "menu_settings"}, SCase{388, "menu_profiles"}, SCase{458, "menu_extras"},
                           SCase{528, "menu_morefun"}})
    {
        Click(512, c.y);
        ASSERT_NE(Menu(), nullptr);
        EXPECT_EQ(Menu()->GetSubMenuScene(), c.scene);
        EXPECT_NE(Find("SubMenu"), nullptr) << c.scene;
        Click(115, 718); // Back
        EXPECT_EQ(Find("SubMenu"), nullptr) << c.scene;
        EXPECT_NE(Find("Game"), nullptr) << c.scene;
    }
}
