// A bonus level played to the end of its countdown with the bonus panel in the scene: the beams
// collected become the day's record and are added to the player's beams, once.
#include "game/flow/BonusPanel.h"
#include "game/flow/TimeVisualizer.h"
#include "gui/TextNode.h"
#include "logic/ActionTargets.h"
#include "logic/DrawableActionTargets.h"
#include "scene/World.h"
#include "tests/game/WebTestScene.h"
#include "tests/support/SceneBuilders.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class SoundLog : public IActionAudio
{
public:
    void PlaySound(const std::string& name, float) override { m_Played.push_back(name); }
    std::vector<std::string> m_Played;
};

class BonusPanelTest : public WebSceneTest
{
public:
    // Level `index` with a countdown of two seconds, the panel beside it, and the first grab made; with
    // `clock` the panel's countdown is a time visualizer showing on a label.
    CGOBonusPanel* PlayBonusLevel(int index, int collected, CTextNode** clock = nullptr)
    {
        GGameData->m_CurrentLevelIndex = index;
        GGameData->m_CurrentLevelName = GGameData->GetLevelTable().GetLevel(index).m_Name;
        GGameData->m_BonusLevel = true;
        Food("Food", "rowan", Vector2(0, 0));
        Start(2.0f);
        auto* panel = MakeNode<CGOBonusPanel>("BonusPanel");
        CNode* stats = MakeNode("GameplayStats", panel);
        MakeNode("Panel", panel);
        if (clock)
        {
            auto* visualizer = MakeNode<CGOTimeVisualizer>("Clock", stats);
            *clock = MakeNode<CTextNode>("Time", visualizer);
            visualizer->m_Label = *clock;
        }
        AddToWorld({panel});
        GWorld->InitializeNodes();
        GGameData->m_CollectedBeams = collected;
        Press(Vector2(0, 0));
        Release();
        return panel;
    }
};
}

TEST_F(BonusPanelTest, CountdownEndRecordsTheBeamsGained)
{
    GGameData->GetLevelTable().GetLevel(9).m_BestScore = 4; // earlier today
    GGameData->GetLevelTable().GetLevel(9).m_TimeStamp = int(Now);
    const unsigned beams = GGameData->m_Counters.m_Beams;
    CGOBonusPanel* panel = PlayBonusLevel(9, 11);
    EXPECT_FALSE(panel->FindChildByName("Panel")->IsShown());
    Tick(60 * 4);
    EXPECT_TRUE(panel->FindChildByName("Panel")->IsShown());
    EXPECT_EQ(GGameData->m_Counters.m_Beams, beams + 7);
    EXPECT_EQ(GGameData->GetLevelTable().GetLevel(9).m_BestScore, 11);
    ASSERT_TRUE(UserFileExists("game.dat"));
    // The end is counted once, however long the screen stays.
    Tick(60 * 2);
    EXPECT_EQ(GGameData->m_Counters.m_Beams, beams + 7);
}

TEST_F(BonusPanelTest, FewerBeamsThanTodaysRecordGainNothing)
{
    GGameData->GetLevelTable().GetLevel(19).m_BestScore = 20;
    GGameData->GetLevelTable().GetLevel(19).m_TimeStamp = int(Now);
    const unsigned beams = GGameData->m_Counters.m_Beams;
    PlayBonusLevel(19, 5);
    Tick(60 * 4);
    EXPECT_EQ(GGameData->m_Counters.m_Beams, beams);
    EXPECT_EQ(GGameData->GetLevelTable().GetLevel(19).m_BestScore, 20);
    EXPECT_FALSE(UserFileExists("game.dat"));
}

// With a time visualizer in the panel, the countdown is shown as m:ss and each of its sounds plays
// once (the panel's own countdown steps aside), and the end of the level is still recorded.
TEST_F(BonusPanelTest, ClockInThePanelCountsDownAndSoundsOnce)
{
    SoundLog sounds;
    InstallActionAudio(&sounds);
    InstallDrawableActionTargets();
    CTextNode* clock = nullptr;
    const unsigned beams = GGameData->m_Counters.m_Beams;
    PlayBonusLevel(29, 3, &clock);
    ASSERT_NE(clock, nullptr);
    Tick(30);
    EXPECT_EQ(clock->GetText(), "0:02");
    Tick(60 * 4);
    InstallActionAudio(nullptr);
    RemoveDrawableActionTargets();
    EXPECT_EQ(clock->GetText(), "0:00");
    EXPECT_EQ(std::count(sounds.m_Played.begin(), sounds.m_Played.end(), "bell"), 1);
    EXPECT_EQ(GGameData->m_Counters.m_Beams, beams + 3);
}
