// The gameplay node in a built "gameplay" scene: points and popups, restart, background and music
// turns, and the way on from a finished bonus level.
#include "drawables/SpriteNode.h"
#include "game/flow/GamePanel.h"
#include "game/web/WebScoring.h"
#include "scene/Transform.h"
#include "scene/World.h"
#include "tests/game/flow/FlowTestScene.h"
#include "tests/support/SceneBuilders.h"

#include <algorithm>

namespace
{
// When the first glyph of a popup became visible, in seconds from the start of the watch.
float FirstShown(FlowTest& test, CNode* popup, float limit)
{
    // Steps in FlowStep ticks and ticks only while the popup's first glyph is still hidden, so the
    // returned time is the number of ticks taken times FlowStep; -1 means it never showed within
    // `limit`.
    for (float t = 0.0f; t < limit; t += FlowStep)
    {
        // GetChildren gives the first child, the popup's first glyph; a popup with no children
        // counts as not yet shown.
        if (popup->GetChildren() && popup->GetChildren()->IsShown())
            return t;
        test.Tick(FlowStep);
    }
    return -1.0f;
}

}

TEST_F(FlowTest, EveryScoreTypeAddsItsPointsOnce)
{
    StartGameplay();
    // One award per type, so each type's count must equal its own points, while the level score is
    // the running sum of every case so far.
    struct SCase
    {
        int type, points;
        bool popup;
    };
    // Plain merges, bigger merges, streaks, bounces, the changer, feeding, bonus food and the spider.
    const SCase cases[] = {{0, 10, true}, {1, 15, true}, {2, 25, true},     {3, 20, true},     {4, 15, true},
                           {5, 40, true}, {6, 30, true}, {7, 50, true},     {8, 3, false},     {9, 10000, true}};
    int total = 0;
    for (const SCase& c : cases)
    {
        // Popups from earlier cases are still alive after a single tick, so the check is the
        // growth from this count, not the total.
        const size_t before = Popups().size();
        // Through the web rules' sink, as the level awards them.
        AwardWebPoints(c.points, c.type, Vector3(1.0f, 2.0f, 0.0f), nullptr);
        total += c.points;
        // Popups are built on the next tick: awards come from inside the physics step.
        Tick(FlowStep);
        // Type 8 adds 3 points and no popup; every other type adds exactly one popup.
        EXPECT_EQ(GGameData->m_Counters.m_ScoreTypeCounts[c.type], c.points) << "type " << c.type;
        EXPECT_EQ(GGameData->m_Counters.m_LevelScore, total) << "type " << c.type;
        EXPECT_EQ(Popups().size(), before + (c.popup ? 1 : 0)) << "type " << c.type;
    }
    const std::vector<CNode*> popups = Popups();
    ASSERT_FALSE(popups.empty());
    std::vector<CNode*> glyphs;
    // The last popup is the 10000-point one from type 9; only its direct "Glyph" children are
    // counted.
    popups.back()->GetChildrenByName(CName("Glyph"), glyphs, false);
    EXPECT_EQ(glyphs.size(), 6u); // "p10000"
}

TEST_F(FlowTest, OutOfRangeTypesAndSuppressedScoringAddNothing)
{
    StartGameplay();
    // With suppression on, an in-range award must add neither points, nor a type count, nor a
    // popup.
    GGameData->m_Counters.m_ScoringSuppressed = true;
    AwardWebPoints(25, 2, Vector3(), nullptr);
    Tick(FlowStep);
    EXPECT_EQ(GGameData->m_Counters.m_LevelScore, 0);
    EXPECT_EQ(GGameData->m_Counters.m_ScoreTypeCounts[2], 0);
    EXPECT_TRUE(Popups().empty());

    GGameData->m_Counters.m_ScoringSuppressed = false;
    // AddScore takes the type third, after the position, unlike AwardWebPoints, which takes it
    // second; types 10 and -1 lie just outside the 0 to 9 used in the first test.
    m_Gameplay->AddScore(25, Vector3(), 10, nullptr);
    m_Gameplay->AddScore(25, Vector3(), -1, nullptr);
    Tick(FlowStep);
    EXPECT_EQ(GGameData->m_Counters.m_LevelScore, 0);
    EXPECT_TRUE(Popups().empty());
}

TEST_F(FlowTest, SimultaneousAwardsAppearOneAfterAnother)
{
    StartGameplay();
    // Types 1 and 2 given in the same instant queue, so the second should appear about 1.1 s after
    // the first.
    AwardWebPoints(15, 1, Vector3(0, 0, 0), nullptr);
    AwardWebPoints(25, 2, Vector3(1, 0, 0), nullptr);
    // A plain merge in the same instant does not queue behind them.
    AwardWebPoints(5, 0, Vector3(2, 0, 0), nullptr);
    Tick(FlowStep);
    const std::vector<CNode*> popups = Popups();
    ASSERT_EQ(popups.size(), 3u);
    const float first = FirstShown(*this, popups[0], 3.0f);
    // Each FirstShown call starts watching where the previous one stopped, so adding the earlier
    // results makes every time count from the start of the first watch.
    const float plain = FirstShown(*this, popups[2], 3.0f) + first;
    // Cumulative: time to the plain popup, which already includes the first, plus the remaining
    // wait for popups[1].
    const float second = FirstShown(*this, popups[1], 3.0f) + plain;
    ASSERT_GE(first, 0.0f);
    // The gap is allowed 2.5 ticks of slack, about 0.042 s, for the tick on which each check
    // lands.
    EXPECT_NEAR(second - first, 1.1f, 2.5f * FlowStep);
    EXPECT_LT(plain, 0.1f);
    // Once the queue has shown, a later award comes at once again.
    Tick(2.0f);
    // After 2 s the queued delay has run out and must be back to exactly zero.
    EXPECT_FLOAT_EQ(m_Gameplay->GetPopupDelay(), 0.0f);
    AwardWebPoints(20, 3, Vector3(), nullptr);
    Tick(FlowStep);
    // A type 3 award made once the delay is zero should show within 0.1 s, not wait 1.1 s.
    EXPECT_LT(FirstShown(*this, Popups().back(), 1.0f), 0.1f);
}

// Popups were too small to read at play size and showed their characters without the pop.
TEST_F(FlowTest, PopupCharactersPopInLargeEnoughToRead)
{
    StartGameplay();
    AwardWebPoints(25, 2, Vector3(), nullptr);
    Tick(FlowStep);
    ASSERT_EQ(Popups().size(), 1u);
    CNode* popup = Popups().back();
    // The popup's first glyph is skipped, so the sprite checked is the one after it, a digit.
    auto* digit = Cast<CSpriteNode>(popup->GetChildren()->GetNextSibling());
    ASSERT_NE(digit, nullptr);
    // 51.2 px a unit at 768 lines on the play plane: digits of at least 28 px.
    EXPECT_GE(digit->m_Size.y * 51.2f, 28.0f);
    // The start values lie outside any expected scale, so the first scale seen replaces both.
    float smallest = 10.0f, largest = 0.0f;
    for (float t = 0.0f; t < 1.2f; t += FlowStep)
    {
        Tick(FlowStep);
        const ExtraTrans* extra = digit->GetTransform()->GetExtra();
        // Ticks where the digit is hidden or has no extra transform yet are left out of the
        // extremes.
        if (!digit->IsShown() || !extra)
            continue;
        smallest = std::min(smallest, extra->m_Scale);
        largest = std::max(largest, extra->m_Scale);
    }
    ASSERT_TRUE(digit->IsShown());
    EXPECT_LT(smallest, 0.8f) << "starts small";
    EXPECT_GT(largest, 1.2f) << "overshoots";
    ASSERT_NE(digit->GetTransform()->GetExtra(), nullptr);
    // After 1.2 s the pop has ended and the scale is exactly 1.
    EXPECT_FLOAT_EQ(digit->GetTransform()->GetExtra()->m_Scale, 1.0f) << "settles at its size";
}

TEST_F(FlowTest, PopupsGoAwayOnTheirOwn)
{
    StartGameplay();
    // Measuring only after the title is gone keeps its nodes out of the idle count.
    Tick(4.0f); // the title has gone
    const size_t idle = CountWorldNodes();
    AwardWebPoints(10, 0, Vector3(), nullptr);
    // One plain popup and one queued (type 6) popup, so both the immediate and the delayed path
    // must clean up after themselves.
    AwardWebPoints(30, 6, Vector3(), nullptr);
    Tick(FlowStep);
    EXPECT_GT(CountWorldNodes(), idle);
    Tick(4.0f);
    EXPECT_TRUE(Popups().empty());
    // Back to the idle count: the popups left no nodes in the world.
    EXPECT_EQ(CountWorldNodes(), idle);
}

TEST_F(FlowTest, RestartBuildsTheLevelAgainWithoutLeftovers)
{
    StartGameplay();
    Tick(0.1f);
    CNode* first = m_Gameplay->GetLevelRoot();
    ASSERT_NE(first, nullptr);
    // The level root, the game data's root and the world's content parent must all be the same
    // node, before the restart and after it.
    EXPECT_EQ(GGameData->m_LevelRoot, first);
    EXPECT_EQ(GWorld->GetContentParent(), first);
    Tick(4.0f); // the title has gone
    const size_t idle = CountWorldNodes();

    // Level content, points in the air and a used level.
    MakeNode("Food", first);
    // A second node under the level root's first child, so the old level holds nested content.
    MakeNode("Piece", first->GetChildren());
    // The new nodes are brought into play before the restart, so the restart has to remove
    // initialized nodes.
    GWorld->InitializeNodes();
    AwardWebPoints(25, 2, Vector3(), nullptr);
    GGameData->m_Counters.m_Throws = 3;
    GGameData->m_UndoAvailable = true;

    GGame->SendGlobalMessage("RestartLevel", 0);
    // Half a second covers the flash and the rebuild; afterwards the root is a new node.
    Tick(0.5f);
    CNode* second = m_Gameplay->GetLevelRoot();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GGameData->m_LevelRoot, second);
    EXPECT_EQ(GWorld->GetContentParent(), second);
    EXPECT_EQ(GGameData->m_Counters.m_LevelScore, 0);
    EXPECT_EQ(GGameData->m_Counters.m_ScoreTypeCounts[2], 0);
    EXPECT_EQ(GGameData->m_Counters.m_Throws, 0);
    EXPECT_FALSE(GGameData->m_UndoAvailable);
    // The restart's flash is heard.
    EXPECT_NE(std::find(m_Recorder.m_Sounds.begin(), m_Recorder.m_Sounds.end(), "flash"), m_Recorder.m_Sounds.end());
    EXPECT_EQ(second->FindChildByName("Food"), nullptr);
    Tick(4.0f);
    // Once the new level's title has gone, the node count matches the idle count, so nothing of
    // the old level or its popup remains.
    EXPECT_EQ(CountWorldNodes(), idle);
}

// Restarts hammered: one asked for while the last still flashes, two ends in one frame, popups and the
// title still running in the level that goes.
TEST_F(FlowTest, RestartTwiceInARowLeavesOneLevel)
{
    StartGameplay();
    Tick(4.0f);
    const size_t idle = CountWorldNodes();
    auto levels = [] {
        // Nodes marked for destruction may still be in the tree, so only "Level" nodes not marked
        // are counted.
        size_t count = 0;
        for (CNode* node = GWorld->GetRootNode()->GetChildren(); node; node = node->GetNextSibling())
            count += node->GetName() == "Level" && !node->IsMarkedToDestroy();
        return count;
    };

    AwardWebPoints(25, 2, Vector3(), nullptr);
    GGame->SendGlobalMessage("RestartLevel", 0);
    Tick(FlowStep);
    // The second restart is asked for one tick after the first, while the first still flashes.
    GGame->SendGlobalMessage("RestartLevel", 0);
    Tick(0.5f);
    // A popup in the level being replaced, awarded after the second restart.
    AwardWebPoints(10, 0, Vector3(), nullptr);
    Tick(FlowStep);
    GGame->SendGlobalMessage("RestartLevelEnd", 0);
    // Two ends in the same frame must still leave a single live level.
    GGame->SendGlobalMessage("RestartLevelEnd", 0);
    Tick(FlowStep);

    CNode* level = m_Gameplay->GetLevelRoot();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(GGameData->m_LevelRoot, level);
    EXPECT_EQ(GWorld->GetContentParent(), level);
    EXPECT_EQ(levels(), 1u);
    Tick(4.0f);
    EXPECT_EQ(CountWorldNodes(), idle);
}

TEST_F(FlowTest, BackgroundsTurnWithEveryLevelAndRestart)
{
    StartGameplay(0);
    EXPECT_EQ(GGameData->m_BackgroundName, "bg_01");
    for (const char* expected : {"bg_02", "bg_03"})
    {
        // Each restart end moves the background one step on, from bg_01 through bg_02 to bg_03.
        GGame->SendGlobalMessage("RestartLevelEnd", 0);
        Tick(FlowStep);
        EXPECT_EQ(GGameData->m_BackgroundName, expected);
    }
}

TEST_F(FlowTest, BonusLevelsHaveTheirOwnBackgroundMusicAndPanel)
{
    // Table index 9 is a bonus level, which uses "bg_bonus", "bonus" music and a "BonusPanel"
    // node.
    StartGameplay(9);
    EXPECT_TRUE(GGameData->m_BonusLevel);
    EXPECT_EQ(GGameData->m_BackgroundName, "bg_bonus");
    ASSERT_FALSE(m_Recorder.m_Music.empty());
    EXPECT_EQ(m_Recorder.m_Music.back(), "bonus");
    EXPECT_NE(GWorld->FindNodeByName("BonusPanel"), nullptr);
}

TEST_F(FlowTest, LevelMusicIsTheLeastRecentlyPlayed)
{
    // Six music slots, each stamped with when it last played; slot i plays as "lev_0" followed by
    // i + 1.
    GGameData->m_MusicTimes = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    m_Game->m_GameTime = 100.0f;
    StartGameplay(0);
    // Slot 0 holds the smallest time, 0, so "lev_01" is the one music asked for.
    EXPECT_EQ(m_Recorder.m_Music, (std::vector<std::string>{"lev_01"}));
    // The world is cleared so the second StartGameplay builds a fresh scene.
    GWorld->Clear();
    m_Game->m_GameTime = 200.0f;
    GGameData->m_MusicTimes[3] = -1.0f; // played longest ago
    StartGameplay(1);
    EXPECT_EQ(m_Recorder.m_Music.back(), "lev_04");
    // The chosen slot is stamped with the current game time, 200.
    EXPECT_FLOAT_EQ(GGameData->m_MusicTimes[3], 200.0f);
}

TEST_F(FlowTest, TitleNamesTheLevel)
{
    StartGameplay(20);
    Tick(FlowStep);
    std::vector<CNode*> titles;
    m_Gameplay->GetLevelRoot()->GetChildrenByName(CName("LevelTitle"), titles, false);
    ASSERT_EQ(titles.size(), 1u);
    // The title shows the table index plus one: index 20 reads "Level: 21".
    EXPECT_EQ(m_Recorder.m_Texts[titles[0]], "Level: 21");
}

TEST_F(FlowTest, FinishedBonusLevelLeadsIntoTheNextPack)
{
    StartGameplay(19);
    // From index 19, finishing the bonus moves on to index 20, takes that level's name from the
    // table, clears the bonus flag and asks for the gameplay scene again.
    GGame->SendGlobalMessage("BonusLevelFinished_2", 0);
    Tick(FlowStep);
    EXPECT_EQ(GGameData->m_CurrentLevelIndex, 20);
    EXPECT_EQ(GGameData->m_CurrentLevelName, GGameData->GetLevelTable().GetLevel(20).m_Name);
    EXPECT_FALSE(GGameData->m_BonusLevel);
    EXPECT_TRUE(SceneRequested("gameplay", 1.0f));
}

TEST_F(FlowTest, FinishedFinalLevelPlaysTheStory)
{
    StartGameplay(99);
    GGame->SendGlobalMessage("BonusLevelFinished_2", 0);
    // Index 99 has no next level, so the index stays 99 and story part 4 is set.
    EXPECT_TRUE(SceneRequested("story_main", 1.0f));
    EXPECT_EQ(GGameData->m_CurrentLevelIndex, 99);
    EXPECT_EQ(GGameData->m_StoryPart, 4);
}

TEST_F(FlowTest, EscapeTogglesTheOptionsWithACooldown)
{
    StartGameplay();
    GGame->SendGlobalMessage("OnEscKey", 0);
    Tick(FlowStep);
    CNode* options = m_Gameplay->GetOptions();
    ASSERT_NE(options, nullptr);
    // Opening the options pauses physics.
    EXPECT_TRUE(GWorld->IsPhysicsPaused());
    // A second press inside the cooldown is ignored.
    GGame->SendGlobalMessage("OnEscKey", 0);
    Tick(FlowStep);
    // The same options node remains, so the second press neither closed them nor built new ones.
    EXPECT_EQ(m_Gameplay->GetOptions(), options);
    Tick(0.5f);
    GGame->SendGlobalMessage("ResumeGame", 0);
    // One second lets the options close; their node and sub scene are gone and physics runs again.
    Tick(1.0f);
    EXPECT_EQ(m_Gameplay->GetOptions(), nullptr);
    EXPECT_FALSE(GWorld->IsPhysicsPaused());
    EXPECT_EQ(GWorld->FindNodeByName("gameplay_optionsSubScene"), nullptr);
}

TEST_F(FlowTest, CompletedLevelGoesToTheResults)
{
    StartGameplay(0);
    GGame->SendGlobalMessage("LevelCompleted", 0);
    Tick(FlowStep);
    EXPECT_TRUE(m_Gameplay->IsFinished());
    // The results scene must be asked for within a single tick of the completion.
    EXPECT_TRUE(SceneRequested("results", FlowStep));
}

TEST_F(FlowTest, PanelCountsPointsThatArrive)
{
    // The panel is built on its own, without StartGameplay, and becomes the current panel once
    // initialized.
    CGOGamePanel* panel = MakeNode<CGOGamePanel>("Panel");
    CNode* bonus = MakeNode("Bonus", panel);
    CNode* plus = MakeNode("Plus", panel);
    AddToWorld({panel});
    GWorld->InitializeNodes();
    ASSERT_EQ(CGOGamePanel::GetCurrent(), panel);
    // The actions the popups queue.
    CppActionManager::CreateAction("AddBonusPoints:7");
    CppActionManager::CreateAction("AddBonusPoints:3");
    EXPECT_EQ(panel->GetBonusCount(), 10);
    EXPECT_EQ(m_Recorder.m_Texts[bonus], "0010");
    // The aim count is shown with a plus sign and two digits: 4 reads "+04".
    CppActionManager::CreateAction("AddAims:4");
    EXPECT_EQ(GGameData->m_CollectedBeams, 4);
    EXPECT_EQ(m_Recorder.m_Texts[plus], "+04");
    // A malformed line changes nothing.
    CppActionManager::CreateAction("AddBonusPoints:lots");
    EXPECT_EQ(panel->GetBonusCount(), 10);
}
