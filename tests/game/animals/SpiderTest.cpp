// The spider of the final bonus level: its energy shown as plus signs, one point per hit of thrown
// food, the defeat at the eighth hit (it drops, the level ends with the congratulation), the texts when
// time runs out instead, and its buttons.
#include "tests/game/animals/AnimalTestScene.h"

#include "drawables/MotionSpriteNode.h"
#include "game/animals/GOSpider.h"
#include "game/web/WebScoring.h"
#include "gui/TextNode.h"
#include "physics/PhysicsBody2DNode.h"
#include "scene/World.h"
#include "tests/support/PhysicsBuilders.h"
#include "tests/support/SceneBuilders.h"

#include <algorithm>

namespace
{
constexpr int FramesToSettle = 240;

class SpiderTest : public AnimalSceneTest
{
protected:
    void SetUp() override
    {
        AnimalSceneTest::SetUp();
        // Each award is stored as a (points, type) pair, so a test can compare the whole list at
        // once.
        SetWebScoreSink([this](const SWebScoreAward& award) { m_Awards.emplace_back(award.m_Points, award.m_Type); });
    }

    // The spider's corner of the level: the spider hanging at x = 3 (a tall box, so throws along any
    // row hit it), its texts and buttons, and the food loader.
    void BuildSpider()
    {
        // Food left keeps the level from failing.
        Food("Spare", "walnut", Vector2(-3, -3));
        m_Spider = MakeNode<CGOSpider>("Spider", m_Level);
        // The body is dynamic and under gravity. The next test shows it hanging still until the
        // defeat, after which the Joint node is gone and the body drops.
        m_Body = MakeBody("Body", Vector2(3, 2), PBT_Dynamic, {BoxShape(Vector2(0.6f, 8.0f))}, m_Spider);
        m_Body->m_GravityScaler = 1.0f;
        MakeNode("Joint", m_Body);
        m_Sprite = MakeNodeAt<CMotionSpriteNode>("SpiderSprite", Vector3(), m_Body);
        m_Sprite->m_MotionSprite = CName("spider");
        m_Sprite->m_Animation = "idle_bad";
        m_Sprite->m_RenderPasses = TestPass::Main3D;
        m_Energy = MakeNodeAt<CTextNode>("Energy", Vector3(0, 3, 0), m_Level);
        m_FinalText = MakeNodeAt<CTextNode>("FinalText", Vector3(), m_Level);
        m_Final = MakeNodeAt("Final", Vector3(), m_Level);
        m_WellDone = MakeNodeAt<CMotionSpriteNode>("WellDone", Vector3(), m_Final);
        m_WellDone->m_MotionSprite = CName("spider");
        m_WellDone->m_Animation = "idle";
        // The Next button sits under Final, which gives the path Final.Next.Input used by the
        // buttons test.
        MakeNode("Input", MakeNodeAt("Next", Vector3(), m_Final));
        m_Again = MakeNodeAt("Again", Vector3(), m_Level);
        MakeNode("Input", m_Again);
        // The loader gets a body at (−3, 5). The defeat test checks that it is hidden afterwards.
        m_Loader = MakeNodeAt("FoodLoader", Vector3(), m_Level);
        MakeBody("LoaderBody", Vector2(-3, 5), PBT_Static, {CircleShape(0.3f)}, m_Loader);
    }

    std::string EnergyShown() const { return m_Energy->GetText(); }
    int Count(const std::string& message) const
    {
        return int(std::count(m_Messages->m_Messages.begin(), m_Messages->m_Messages.end(), message));
    }

    CGOSpider* m_Spider = nullptr;
    CPhysicsBody2DNode* m_Body = nullptr;
    CMotionSpriteNode* m_Sprite = nullptr;
    CTextNode* m_Energy = nullptr;
    CTextNode* m_FinalText = nullptr;
    CNode* m_Final = nullptr;
    CMotionSpriteNode* m_WellDone = nullptr;
    CNode* m_Again = nullptr;
    CNode* m_Loader = nullptr;
    std::vector<std::pair<int, int>> m_Awards;
};

TEST_F(SpiderTest, ThePlayStartsWithFullEnergyAndTheEndHidden)
{
    // The flag is set before the start to show that starting the level clears it.
    GGameData->m_SpiderDefeated = true;
    BuildSpider();
    Start();
    // Full energy is eight plus signs.
    EXPECT_EQ(EnergyShown(), "++++++++");
    EXPECT_EQ(m_Audio.m_Music, std::vector<std::string>{"wizard"});
    EXPECT_FALSE(GGameData->m_SpiderDefeated);
    EXPECT_FALSE(m_FinalText->IsShown());
    EXPECT_FALSE(m_Final->IsShown());
    EXPECT_FALSE(m_Again->IsShown());
    const Vector3 before = m_Body->GetTransform()->GetPosition();
    Tick(60);
    // Exact equality: the hanging spider may not move at all.
    EXPECT_EQ(m_Body->GetTransform()->GetPosition().y, before.y) << "it hangs still until defeated";
}

TEST_F(SpiderTest, EachHitCostsAPlusAndTheEighthEndsTheLevel)
{
    BuildSpider();
    Start();
    for (int hit = 1; hit <= 7; ++hit)
    {
        m_Spider->Hit();
        // After hit 3, for example, the text is "+++++", 8 − 3 signs.
        EXPECT_EQ(EnergyShown(), std::string(size_t(8 - hit), '+')) << "after hit " << hit;
        EXPECT_EQ(m_Sprite->m_Animation, "hit");
        // Each hit plays hit with idle_bad queued after it, and 30 frames pass before the next
        // hit.
        EXPECT_EQ(m_Sprite->GetQueuedAnimation(), "idle_bad");
        Tick(30);
    }
    EXPECT_EQ(Sounds("hurt").size(), 7u);
    EXPECT_FALSE(m_Controller->IsFinished());
    EXPECT_FALSE(GGameData->m_SpiderDefeated);

    m_Spider->Hit();
    EXPECT_EQ(EnergyShown(), "");
    EXPECT_EQ(m_Spider->GetEnergy(), 0);
    EXPECT_TRUE(GGameData->m_SpiderDefeated);
    EXPECT_TRUE(m_Controller->IsFinished());
    // The defeat finishes the level without it counting as won.
    EXPECT_FALSE(m_Controller->HasWon());
    EXPECT_EQ(m_Audio.m_Music.back(), "welldone");
    EXPECT_EQ(Sounds("yeah").size(), 1u);
    EXPECT_EQ(Sounds("applause").size(), 1u);
    // A ninth hit is ignored: the hurt sound count stays at 8.
    m_Spider->Hit();
    EXPECT_EQ(Sounds("hurt").size(), 8u) << "a defeated spider takes no more hits";

    // The height right after the defeat. Sixty frames later the spider must be more than one unit
    // lower.
    const float hung = m_Body->GetTransform()->GetPosition().y;
    Tick(60);
    EXPECT_EQ(m_Body->FindChildByName("Joint"), nullptr);
    EXPECT_EQ(Count("KillSpider"), 1);
    EXPECT_EQ(Count("BonusLevelFinished"), 1);
    EXPECT_LT(m_Body->GetTransform()->GetPosition().y, hung - 1.0f) << "it drops";
    EXPECT_EQ(m_Awards, (std::vector<std::pair<int, int>>{{10000, 9}}));
    EXPECT_EQ(m_FinalText->GetText(), "CONGRATULATIONS!|Mission Complete!");
    EXPECT_TRUE(m_FinalText->IsShown());
    EXPECT_TRUE(m_Final->IsShown());
    EXPECT_TRUE(m_Again->IsShown());
    EXPECT_FALSE(m_Loader->IsShown()) << "the food loader fades out";
}

TEST_F(SpiderTest, AThrownFoodCostsOnePoint)
{
    Food("Walnut", "walnut", Vector2(0, 0));
    BuildSpider();
    Start();
    // The walnut flies along row 0 into the spider's tall box at x = 3.
    Pull(Vector2(0, 0), Vector2(-0.6f, 0));
    Tick(FramesToSettle);
    EXPECT_EQ(EnergyShown(), "+++++++");
    EXPECT_EQ(Sounds("hurt").size(), 1u);
}

TEST_F(SpiderTest, TimeRunningOutEndsTheLevelAsAFailedMission)
{
    BuildSpider();
    Start();
    m_Spider->Hit();
    // Time running out is stood in for by sending BonusLevelFinished after a single hit.
    m_Game->SendGlobalMessage("BonusLevelFinished", 0);
    Tick(60);
    EXPECT_EQ(m_FinalText->GetText(), "Mission Failed!");
    EXPECT_TRUE(m_FinalText->IsShown());
    EXPECT_TRUE(m_Again->IsShown());
    EXPECT_FALSE(m_Final->IsShown());
    EXPECT_TRUE(m_Awards.empty());
}

TEST_F(SpiderTest, ButtonsRestartOrLeaveAfterTheirBounce)
{
    BuildSpider();
    Start();
    struct SButton
    {
        const char* m_Input;
        const char* m_Message;
    };
    // Each button is clicked through its Input node. The click locks input, and the button's
    // message is counted only after 60 frames have passed.
    for (const SButton& button : {SButton{"Again.Input", "RestartLevel"}, SButton{"Final.Next.Input", "BonusLevelFinished_2"}})
    {
        CNode* input = m_Level->FindChildByPath(button.m_Input);
        ASSERT_NE(input, nullptr);
        input->EmitEvent(CNode::NE_Click, nullptr);
        EXPECT_TRUE(GInput->IsLocked()) << button.m_Input;
        EXPECT_EQ(Count(button.m_Message), 0) << "not before the bounce";
        Tick(60);
        EXPECT_EQ(Count(button.m_Message), 1) << button.m_Input;
    }
    // One select sound per button clicked.
    EXPECT_EQ(Sounds("select").size(), 2u);
}
} // namespace
