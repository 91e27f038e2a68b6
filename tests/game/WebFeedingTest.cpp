// Feeding through the eater interface with a stand-in animal: the right food counts off and wins the
// level when every animal is full, the wrong food is spat out, and undo takes a feed back.
#include "tests/game/WebTestScene.h"

#include "game/web/WebEater.h"
#include "game/web/WebScoring.h"
#include "physics/PhysicsBody2DNode.h"
#include "tests/support/PhysicsBuilders.h"
#include "tests/support/SceneBuilders.h"

#include <vector>

// An animal as the web rules see it: a node owning a static body whose sensor is the mouth.
class CStandInAnimal : public CNode, public IWebEater
{
    VESK_DECLARE_CLASS(CStandInAnimal, CNode)
public:
    CName GetFoodType() const override { return m_FoodType; }
    int GetRemainingAmount() const override { return m_Remaining; }
    void SetRemainingAmount(int amount) override { m_Remaining = amount; }
    int GetStartAmount() const override { return m_Start; }
    // Reactions are recorded in order, so a test sees "fed" for a partial feed and "full" for the
    // feed that empties the amount.
    void OnFed(CGOWebObject*, bool full) override { m_Reactions.push_back(full ? "full" : "fed"); }
    void OnWrongFood(CGOWebObject*) override { m_Reactions.push_back("spat"); }
    // The undo state is only the remaining amount; a restore with no prior store sets it to 0, the
    // field's initial value.
    void StoreUndoState() override { m_UndoRemaining = m_Remaining; }
    void RestoreUndoState() override { m_Remaining = m_UndoRemaining; }

    CName m_FoodType;
    int m_Remaining = 0;
    int m_Start = 0;
    int m_UndoRemaining = 0;
    std::vector<std::string> m_Reactions;
};
VESK_IMPLEMENT_CLASS(CStandInAnimal, 0)

namespace
{
class WebFeedingTest : public WebSceneTest
{
protected:
    void SetUp() override
    {
        WebSceneTest::SetUp();
        // Only points and type are kept from each award, so tests compare plain pairs such as {50,
        // 7}.
        SetWebScoreSink([this](const SWebScoreAward& award) { m_Awards.emplace_back(award.m_Points, award.m_Type); });
    }

    // The amount sets both the start and the remaining count; the mouth is a static body with a
    // 0.3-radius sensor circle at `mouth`, made a child of the animal.
    CStandInAnimal* Animal(const std::string& name, const char* food, int amount, Vector2 mouth)
    {
        auto* animal = MakeNode<CStandInAnimal>(name, m_Level);
        animal->m_FoodType = CName(food);
        animal->m_Remaining = animal->m_Start = amount;
        CPhysicsShape2DCircle* sensor = CircleShape(0.3f);
        sensor->m_IsSensor = true;
        MakeBody((name + "Body").c_str(), mouth, PBT_Static, {sensor}, animal);
        return animal;
    }

    std::vector<std::pair<int, int>> m_Awards;
};

// Each throw is given 240 frames to land and settle before the checks.
constexpr int FramesToSettle = 240;
} // namespace

TEST_F(WebFeedingTest, OneThrowThatFillsTheOnlyAnimalWinsTheLevel)
{
    Food("Walnut", "walnut", Vector2(0, 0));
    Food("Spare", "walnut", Vector2(0, -3));
    CStandInAnimal* squirrel = Animal("Squirrel", "walnut", 1, Vector2(3, 0));
    Start();
    // One animal wanting one walnut makes the level require one food as soon as it starts.
    EXPECT_EQ(GGameData->m_FoodRequired, 1);
    Pull(Vector2(0, 0), Vector2(-0.6f, 0));
    Tick(FramesToSettle);
    EXPECT_EQ(squirrel->m_Remaining, 0);
    EXPECT_EQ(squirrel->m_Reactions, std::vector<std::string>{"full"});
    EXPECT_EQ(GGameData->m_FoodEaten, 1);
    EXPECT_TRUE(m_Controller->HasWon());
    EXPECT_TRUE(m_Controller->IsFinished());
    EXPECT_FALSE(m_Controller->HasFailed()) << "the spare walnut is still there, but the level is won anyway";
    EXPECT_TRUE(GGameData->m_LevelWon);
    // The winning feed yields one award of 50 points with type 7.
    EXPECT_EQ(m_Awards, (std::vector<std::pair<int, int>>{{50, 7}}));
}

TEST_F(WebFeedingTest, PartialFeedsCountOffAndTheLastOneWins)
{
    Food("First", "rowan", Vector2(0, 0));
    Food("Second", "rowan", Vector2(0, 1));
    Food("Spare", "walnut", Vector2(0, -3));
    // The owl needs two rowans, and its mouth sits at y 0.5, between the two pieces.
    CStandInAnimal* owl = Animal("Owl", "rowan", 2, Vector2(3, 0.5f));
    Start();
    Pull(Vector2(0, 0), Vector2(-0.6f, -0.1f));
    Tick(FramesToSettle);
    // After one of two feeds, one remains and the level is not yet won.
    EXPECT_EQ(owl->m_Remaining, 1);
    EXPECT_FALSE(m_Controller->HasWon());
    Pull(Vector2(0, 1), Vector2(-0.6f, 1.1f));
    Tick(FramesToSettle);
    EXPECT_EQ(owl->m_Remaining, 0);
    EXPECT_EQ(owl->m_Reactions, (std::vector<std::string>{"fed", "full"}));
    EXPECT_TRUE(m_Controller->HasWon());
    // Over both feeds the sink receives a single award, {30, 6}.
    EXPECT_EQ(m_Awards, (std::vector<std::pair<int, int>>{{30, 6}}));
}

TEST_F(WebFeedingTest, WrongFoodIsSpatOutAndWinsNothing)
{
    Food("Honey", "honey", Vector2(0, 0));
    Food("Spare", "walnut", Vector2(0, -3));
    CStandInAnimal* hedgehog = Animal("Hedgehog", "walnut", 1, Vector2(3, 0));
    Start();
    Pull(Vector2(0, 0), Vector2(-0.6f, 0));
    Tick(FramesToSettle);
    EXPECT_EQ(hedgehog->m_Remaining, 1);
    // The wrong food changes nothing but the spat reaction.
    EXPECT_EQ(hedgehog->m_Reactions, std::vector<std::string>{"spat"});
    EXPECT_FALSE(m_Controller->HasWon());
    // Once spat out, no piece is left flying.
    EXPECT_EQ(m_Controller->GetFlying(), nullptr);
}

TEST_F(WebFeedingTest, UndoTakesTheWinningFeedBack)
{
    Food("Walnut", "walnut", Vector2(0, 0));
    Food("Spare", "walnut", Vector2(0, -3));
    CStandInAnimal* squirrel = Animal("Squirrel", "walnut", 1, Vector2(3, 0));
    Start();
    Pull(Vector2(0, 0), Vector2(-0.6f, 0));
    Tick(FramesToSettle);
    ASSERT_TRUE(m_Controller->HasWon());
    // Undo arrives as a global message and is applied within one tick.
    m_Game->SendGlobalMessage("Undo", 0);
    Tick();
    EXPECT_EQ(squirrel->m_Remaining, 1);
    EXPECT_FALSE(m_Controller->HasWon());
    EXPECT_FALSE(m_Controller->IsFinished());
    EXPECT_FALSE(GGameData->m_LevelWon);
    // The eaten count goes back to 0 along with the animal's amount and the won flags.
    EXPECT_EQ(GGameData->m_FoodEaten, 0);
    Pull(Vector2(0, 0), Vector2(-0.6f, 0));
    Tick(FramesToSettle);
    EXPECT_TRUE(m_Controller->HasWon()) << "the same throw wins again";
}

// Aiming at an animal's mouth shows where the food goes in, not a bounce.
TEST_F(WebFeedingTest, AimAtAMouthIsACollision)
{
    Food("Walnut", "walnut", Vector2(0, 0));
    CStandInAnimal* squirrel = Animal("Squirrel", "walnut", 1, Vector2(3, 0));
    Start();
    Press(Vector2(0, 0));
    MoveTo(Vector2(-0.5f, 0));
    // The aim is computed mid-drag, between Press and Release.
    const CGOWebControllerGame::SAimHit aim = m_Controller->ComputeAim();
    ASSERT_TRUE(aim.m_Hit);
    EXPECT_EQ(aim.m_Owner, squirrel);
    EXPECT_FALSE(aim.m_Bounces);
    // The hit is at x 2.7: the mouth at x 3 less the sensor's radius of 0.3, which is the near
    // edge of the mouth circle.
    EXPECT_NEAR(aim.m_Point.x, 3.0f - 0.3f, 1e-3f);
    Release();
}
