// The results screen: counting up, the stars, the scale and the best score, which only ever rises.
#include "game/flow/LevelResults.h"
#include "scene/World.h"
#include "tests/game/flow/FlowTestScene.h"
#include "tests/support/SceneBuilders.h"

#include <algorithm>

namespace
{
// Builds the results node by hand with the children it reads: three hidden stars, a counter of
// three digits, a scale with three limits and a pointer, and a high score label.
class ResultsTest : public FlowTest
{
public:
    CGOLevelResults* ShowResults(int index, int score)
    {
        // The level and score are set before InitializeNodes, since the node's texts are already
        // written as soon as ShowResults returns.
        GGameData->m_CurrentLevelIndex = index;
        GGameData->m_CurrentLevelName = GGameData->GetLevelTable().GetLevel(index).m_Name;
        GGameData->m_Counters.m_LevelScore = score;
        m_Results = MakeNode<CGOLevelResults>("Results");
        for (const char* star : {"Star1", "Star2", "Star3"})
            MakeNode(star, m_Results)->Show(false);
        CNode* counter = MakeNode("Counter", m_Results);
        for (const char* digit : {"D0", "D1", "D2"})
            MakeNode(digit, counter);
        CNode* weight = MakeNode("Weight", m_Results);
        for (const char* limit : {"Limit1", "Limit2", "Limit3"})
            MakeNode(limit, weight);
        MakeNodeAt("Pointer", Vector3(), weight);
        MakeNode("HighScore", m_Results);
        AddToWorld({m_Results});
        GWorld->InitializeNodes();
        return m_Results;
    }
    std::string Text(const char* path) { return m_Recorder.m_Texts[m_Results->FindChildByPath(path)]; }
    std::string Digits()
    {
        std::string digits;
        for (const char* d : {"Counter.D0", "Counter.D1", "Counter.D2"})
            digits += m_Recorder.m_Textures[m_Results->FindChildByPath(d)].substr(3);
        return digits;
    }
    bool Lit(const char* star) { return m_Results->FindChildByName(star)->IsShown(); }

    CGOLevelResults* m_Results = nullptr;
};
}

TEST_F(ResultsTest, CountsUpAndLightsTheStarsReached)
{
    // Level 0 has thresholds 30 and 60, and the scale's middle limit is their midpoint, 45.
    ShowResults(0, 45); // thresholds 30 and 60
    EXPECT_EQ(Text("Weight.Limit1"), "30");
    EXPECT_EQ(Text("Weight.Limit2"), "45");
    EXPECT_EQ(Text("Weight.Limit3"), "60");
    // The pointer's angle is in degrees: 0.05 × 57.2958 ≈ 2.86, within 0.01.
    EXPECT_NEAR(m_Results->FindChildByPath("Weight.Pointer")->GetTransform()->GetRotation().z, 0.05f * 57.2958f, 0.01f);
    // 1.7 s in, the count is running and partway, strictly between 0 and 45.
    Tick(0.7f + 1.0f);
    EXPECT_TRUE(m_Results->IsCounting());
    EXPECT_GT(m_Results->GetShownCount(), 0);
    EXPECT_LT(m_Results->GetShownCount(), 45);
    Tick(3.0f);
    EXPECT_FALSE(m_Results->IsCounting());
    EXPECT_EQ(Digits(), "045");
    EXPECT_TRUE(Lit("Star1"));
    EXPECT_TRUE(Lit("Star2"));
    // 45 reaches the first threshold but not the second, so two stars light, each with one
    // "triangle" sound.
    EXPECT_EQ(m_Results->GetStarsLit(), 2);
    EXPECT_EQ(std::count(m_Recorder.m_Sounds.begin(), m_Recorder.m_Sounds.end(), "triangle"), 2);
    Tick(3.0f);
    // The missed star is shown dimmed once the controls come in.
    CNode* third = m_Results->FindChildByName("Star3");
    EXPECT_LT(third->GetTransparency(), 0.5f);
}

TEST_F(ResultsTest, BestScoreOnlyEverRises)
{
    struct SCase
    {
        int best, score, after;
        bool record;
    };
    // Locked (never played), beaten, equalled, worse, and a zero on a locked level (which unlocks it).
    const SCase cases[] = {{-1, 40, 40, true}, {40, 55, 55, true}, {55, 55, 55, false}, {55, 20, 55, false},
                           {-1, 0, 0, true}};
    for (const SCase& c : cases)
    {
        // The world is cleared so each case builds a fresh results node.
        GWorld->Clear();
        // A best score of -1 marks the level locked.
        SLevelEntry& entry = GGameData->GetLevelTable().GetLevel(2);
        entry.m_BestScore = c.best;
        ShowResults(2, c.score);
        EXPECT_EQ(entry.m_BestScore, c.after) << c.best << " then " << c.score;
        EXPECT_EQ(m_Results->IsNewRecord(), c.record) << c.best << " then " << c.score;
        // The label shows the best score from before this result, with a leading "0": 40 reads
        // "High Score: 040", and a best of 0 or less reads "High Score: 000".
        EXPECT_EQ(Text("HighScore"), c.best > 0 ? "High Score: 0" + std::to_string(c.best) : "High Score: 000");
    }
}

TEST_F(ResultsTest, NewRecordIsSavedOnceTheScreenSettles)
{
    ShowResults(0, 70);
    // Nothing is written while the screen is still counting.
    EXPECT_FALSE(UserFileExists("game.dat"));
    Tick(6.0f);
    ASSERT_TRUE(UserFileExists("game.dat"));
    CGameData& reloaded = Reload(false);
    EXPECT_EQ(reloaded.GetLevelTable().GetLevel(0).m_BestScore, 70);
    // Points the global back at the fixture's own data after Reload.
    GGameData = m_Data.get();
}

TEST_F(ResultsTest, NextLeadsIntoTheFinalLevel)
{
    // Next from index 98 leads to 99, a bonus level.
    ShowResults(98, 100);
    GGame->SendGlobalMessage("OnClickNext", 0);
    EXPECT_TRUE(SceneRequested("gameplay", 1.0f));
    EXPECT_EQ(GGameData->m_CurrentLevelIndex, 99);
    EXPECT_TRUE(GGameData->m_BonusLevel);
}

TEST_F(ResultsTest, NextAfterTheFinalLevelPlaysTheStory)
{
    ShowResults(99, 100);
    GGame->SendGlobalMessage("OnClickNext", 0);
    EXPECT_TRUE(SceneRequested("story_main", 1.0f));
}
