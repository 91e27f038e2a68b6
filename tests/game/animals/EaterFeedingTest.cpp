// Animals fed through the real controller in small levels, thrown at by pointer input: the reactions
// from grab to full, the level won, every third partial feed's effect, wrong food, failure, undo.
#include "tests/game/animals/AnimalTestScene.h"

#include "drawables/MotionSpriteNode.h"
#include "game/animals/GOEater.h"
#include "game/web/WebScoring.h"
#include "gui/TextNode.h"
#include "physics/PhysicsBody2DNode.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PhysicsBuilders.h"
#include "tests/support/SceneBuilders.h"

#include <algorithm>

namespace
{
// The number of frames each throw is given to fly and land before its results are checked.
constexpr int FramesToSettle = 240;

class EaterFeedingTest : public AnimalSceneTest
{
protected:
    // The animal's mouth becomes a tall box, so that throws along different rows all reach it.
    static void TallMouth(CGOEater* eater, float height)
    {
        // Falls back to a cast of GetChildren() when GetBody() gives null.
        CPhysicsBody2DNode* body = eater->GetBody() ? eater->GetBody() : Cast<CPhysicsBody2DNode>(eater->GetChildren());
        // Every old shape is released before the list is overwritten, because after the assignment
        // the body holds no pointer to them.
        for (CPhysicsShape2D* shape : body->m_Shapes)
            shape->Release();
        // The box is 14 high for the bear at y = 5, which reaches all six throw rows from 0 to 10.
        CPhysicsShape2DBox* box = BoxShape(Vector2(0.6f, height));
        box->m_IsSensor = true;
        body->m_Shapes = {box};
    }

    // Idle, or blinking in the idle loop.
    static bool Calm(const CGOEater* eater)
    {
        // Blink counts as calm because the idle loop turns into a blink on its own, a quarter of
        // the time.
        return AnimationOf(eater) == "idle" || AnimationOf(eater) == "blink";
    }

    static bool Contains(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(EaterFeedingTest, FedToFullTheAnimalGoesThroughItsCycleAndTheLevelIsWon)
{
    // Two walnuts lie on rows 0 and 1, with the squirrel at y = 0.5 between them. It needs 2, so
    // the first feed leaves 1 and the second wins the level.
    Food("First", "walnut", Vector2(0, 0));
    Food("Second", "walnut", Vector2(0, 1));
    CGOEater* squirrel = Eater("Squirrel", "squirrel", "walnut", 2, Vector2(3, 0.5f));
    Start();

    Press(Vector2(0, 0));
    EXPECT_EQ(AnimationOf(squirrel), "idle2sniff") << "grabbing its food makes it sniff";
    // The hungry look hangs under the squirrel's sprite at 0.9, the squirrel's default effect
    // height.
    const std::vector<SEffectSeen> hungry = EffectsSeen("FXHungry");
    ASSERT_EQ(hungry.size(), 1u);
    EXPECT_EQ(hungry[0].m_Parent, "SquirrelSprite");
    EXPECT_NEAR(hungry[0].m_Position.y, 0.9f, 1e-5f);
    // Four steps of (−0.15, −0.025) pull the walnut to (−0.6, −0.1) before release. The second
    // pull, to (−0.6, 1.1) from row 1, mirrors it about the squirrel's row y = 0.5.
    for (int i = 1; i <= 4; ++i)
        MoveTo(Vector2(-0.15f, -0.025f) * float(i));
    Release();
    EXPECT_EQ(AnimationOf(squirrel), "sniff2hungry") << "the throw makes it hungry";
    // The amount and the label drop by the time hungry2eat plays.
    ASSERT_TRUE(TickUntil(squirrel, "hungry2eat", FramesToSettle));
    EXPECT_EQ(squirrel->GetRemainingAmount(), 1);
    EXPECT_EQ(squirrel->GetLabel()->GetText(), "1");
    EXPECT_TRUE(TickUntil(squirrel, "eat", 30)) << "still hungry: it eats";
    Tick(FramesToSettle);
    // Exactly one bite sound and one crumbs effect follow the first feed.
    EXPECT_EQ(Sounds("bite").size(), 1u) << "the bite is heard once the crumbs fly";
    EXPECT_EQ(EffectsSeen("crumbs").size(), 1u);

    Pull(Vector2(0, 1), Vector2(-0.6f, 1.1f));
    EXPECT_EQ(EffectsSeen("FXHungry").size(), 1u) << "the same kind again shows no new hungry look";
    ASSERT_TRUE(TickUntil(squirrel, "hungry2eat", FramesToSettle));
    EXPECT_EQ(squirrel->GetLabel()->GetText(), "0");
    EXPECT_TRUE(m_Controller->HasWon());
    EXPECT_TRUE(GGameData->m_LevelWon);
    EXPECT_EQ(GGameData->m_LastFedSprite, "squirrel");
    ASSERT_TRUE(TickUntil(squirrel, "jump", 30)) << "full: it jumps for joy";
    // One queue per eater. The single squirrel's queue announces the win but has no escape sound,
    // unlike the full owl in the undo test, which leaves while another animal waits.
    const std::vector<std::vector<std::string>> queues = EaterQueues();
    ASSERT_EQ(queues.size(), 1u);
    EXPECT_TRUE(Contains(queues[0], "Msg:LevelCompleted"));
    EXPECT_FALSE(Contains(queues[0], "Sound:escape,45")) << "the last animal stays for the win";
    Tick(FramesToSettle);
    // After settling, LevelCompleted has been sent exactly once.
    EXPECT_EQ(std::count(m_Messages->m_Messages.begin(), m_Messages->m_Messages.end(), "LevelCompleted"), 1);
    // Exactly one of the two cheers plays, whichever it is.
    EXPECT_EQ(Sounds("yes").size() + Sounds("yeah").size(), 1u);
    const std::vector<SEffectSeen> finished = EffectsSeen("FXFinished");
    ASSERT_EQ(finished.size(), 1u);
    // The FXFinished look is created at once but not yet shown.
    EXPECT_FALSE(finished[0].m_Shown);
    EXPECT_EQ(AnimationOf(squirrel), "jump");
    EXPECT_TRUE(squirrel->IsShown());
}

TEST_F(EaterFeedingTest, EveryThirdPartialFeedShowsAnEffect)
{
    // Six walnuts on rows 0, 2 … 10 go to a bear that needs 20, so no feed fills it and every feed
    // is partial.
    constexpr int Throws = 6;
    for (int i = 0; i < Throws; ++i)
        Food("Walnut" + std::to_string(i), "walnut", Vector2(0, 2.0f * float(i)));
    // At size 0.006 the bear's effects are drawn at scale 0.8.
    CGOEater* bear = Eater("Bear", "bear", "walnut", 20, Vector2(3, 5), 0.006f);
    TallMouth(bear, 14.0f);
    Start();
    std::vector<int> shown;
    for (int i = 0; i < Throws; ++i)
    {
        // Counting both effect kinds before and after each throw tells which throw showed an
        // effect. Each throw may add at most one.
        const size_t before = EffectsSeen("FXYum").size() + EffectsSeen("FXNomNomNom").size();
        Pull(Vector2(0, 2.0f * float(i)), Vector2(-0.6f, 2.0f * float(i)));
        Tick(FramesToSettle);
        ASSERT_EQ(bear->GetRemainingAmount(), 20 - (i + 1));
        const size_t after = EffectsSeen("FXYum").size() + EffectsSeen("FXNomNomNom").size();
        ASSERT_LE(after - before, 1u);
        if (after > before)
            shown.push_back(i);
    }
    // Six partial feeds with one effect in every three give exactly two effects, three throws
    // apart, for example after throws 2 and 5.
    ASSERT_EQ(shown.size(), 2u) << "one effect in every three partial feeds";
    EXPECT_EQ(shown[1] - shown[0], 3);
    std::vector<SEffectSeen> effects = EffectsSeen("FXYum");
    for (const SEffectSeen& nom : EffectsSeen("FXNomNomNom"))
        effects.push_back(nom);
    for (const SEffectSeen& effect : effects)
    {
        EXPECT_EQ(effect.m_Parent, "BearSprite");
        EXPECT_FLOAT_EQ(effect.m_Scale, 0.8f) << "a small bear has small effects";
        const bool nom = effect.m_Template == "FXNomNomNom";
        // The height is compared with EffectPosition for the template that was actually shown.
        EXPECT_NEAR(effect.m_Position.y, bear->EffectPosition(nom ? "FXNomNomNom" : "FXYum").y, 1e-5f);
        EXPECT_TRUE(effect.m_Shown);
    }
    EXPECT_EQ(EffectsSeen("FXFinished").size(), 0u);
}

TEST_F(EaterFeedingTest, WrongFoodIsSpatOutWithAnAngryLook)
{
    Food("Honey", "honey", Vector2(0, 0));
    // The spare walnut at (0, −3) is never thrown, so food is left and the level cannot fail.
    Food("Spare", "walnut", Vector2(0, -3));
    CGOEater* hedgehog = Eater("Hedgehog", "hedgehog", "walnut", 2, Vector2(3, 0));
    Start();
    Press(Vector2(0, 0));
    EXPECT_EQ(AnimationOf(hedgehog), "idle") << "honey is not its food";
    // Four steps of −0.15 pull the honey straight back to (−0.6, 0), along the hedgehog's row.
    for (int i = 1; i <= 4; ++i)
        MoveTo(Vector2(-0.15f, 0) * float(i));
    Release();
    EXPECT_TRUE(Calm(hedgehog));
    EXPECT_TRUE(TickUntil(hedgehog, "buue", 120)) << "it spits";
    EXPECT_EQ(hedgehog->GetRemainingAmount(), 2);
    // After the spit, no thrown piece is left in flight.
    EXPECT_EQ(m_Controller->GetFlying(), nullptr);
    const std::vector<SEffectSeen> angry = EffectsSeen("FXAngry");
    // The template name is read back from the record, because the height check and the later child
    // lookup both need the exact name.
    ASSERT_EQ(angry.size(), 1u);
    EXPECT_EQ(angry[0].m_Parent, "HedgehogSprite");
    EXPECT_FALSE(angry[0].m_Shown) << "it fades in after a moment";
    EXPECT_NEAR(angry[0].m_Position.y, hedgehog->EffectPosition(angry[0].m_Template).y, 1e-5f);
    const std::vector<SEffectSeen> crumbs = EffectsSeen("crumbs");
    ASSERT_EQ(crumbs.size(), 1u);
    // The crumbs fly at the hedgehog's own place, (3, 0).
    EXPECT_NEAR(crumbs[0].m_Position.x, 3.0f, 1e-4f) << "crumbs fly at the mouth";
    EXPECT_NEAR(crumbs[0].m_Position.y, 0.0f, 1e-4f);
    // After 45 frames both sounds have played and the angry look is shown. After 120 more, the
    // look node is gone.
    Tick(45);
    EXPECT_EQ(Sounds("blee").size(), 1u);
    EXPECT_EQ(Sounds("bite").size(), 1u);
    CNode* look = SpriteOf(hedgehog)->FindChildByName(angry[0].m_Template);
    ASSERT_NE(look, nullptr);
    EXPECT_TRUE(look->IsShown());
    Tick(120);
    EXPECT_EQ(SpriteOf(hedgehog)->FindChildByName(angry[0].m_Template), nullptr) << "the angry look goes away";
    // The spat food did not count, so the label still reads 2 and the level goes on.
    EXPECT_EQ(hedgehog->GetLabel()->GetText(), "2");
    EXPECT_FALSE(m_Controller->IsFinished());
}

TEST_F(EaterFeedingTest, WhenNoFoodIsLeftTheHungryAnimalsCry)
{
    // The only walnut can feed the squirrel once, out of the 2 it needs, and no rowan exists for
    // the owl. After this throw no food is left and the level fails.
    Food("Walnut", "walnut", Vector2(0, 0));
    CGOEater* squirrel = Eater("Squirrel", "squirrel", "walnut", 2, Vector2(3, 0));
    CGOEater* owl = Eater("Owl", "owl", "rowan", 1, Vector2(3, 3));
    Start();
    Pull(Vector2(0, 0), Vector2(-0.6f, 0));
    Tick(FramesToSettle);
    EXPECT_TRUE(m_Controller->HasFailed());
    EXPECT_EQ(squirrel->GetRemainingAmount(), 1);
    EXPECT_TRUE(TickUntil(squirrel, "cry", 120));
    EXPECT_TRUE(TickUntil(owl, "cry", 120));
    // The failed level makes a single sniff sound, even though two animals cry.
    EXPECT_EQ(Sounds("sniff").size(), 1u) << "one sniff for the failed level";
}

TEST_F(EaterFeedingTest, AnimalsReactToWhereTheFoodGoes)
{
    Food("Walnut", "walnut", Vector2(0, 0));
    Food("Target", "walnut", Vector2(-2, 0));
    Food("Spare", "walnut", Vector2(0, -3));
    // Squirrel and critter eat walnuts, while the owl wants rowan and so ignores everything in
    // this test.
    CGOEater* squirrel = Eater("Squirrel", "squirrel", "walnut", 2, Vector2(3, 3));
    CGOEater* critter = Eater("Critter", "critter", "walnut", 2, Vector2(3, 6));
    CGOEater* owl = Eater("Owl", "owl", "rowan", 2, Vector2(3, 9));
    Start();

    // Let go without a throw: back to idle (the critter has no way back of its own).
    Pull(Vector2(0, 0), Vector2(-0.2f, 0));
    EXPECT_EQ(AnimationOf(critter), "sniff");
    // The squirrel returns through sniff2idle, while the critter's return to idle is only awaited.
    EXPECT_TRUE(TickUntil(squirrel, "sniff2idle", 60));
    EXPECT_TRUE(TickUntil(squirrel, "idle", 60));
    EXPECT_TRUE(TickUntil(critter, "idle", 60));
    EXPECT_TRUE(Calm(owl));

    // A throw that merges: the animals calm down.
    Pull(Vector2(0, 0), Vector2(0.6f, 0));
    EXPECT_EQ(AnimationOf(squirrel), "idle2sniff") << "aimed at its own kind of food it only sniffs";
    Tick(FramesToSettle);
    EXPECT_TRUE(Calm(squirrel));
    EXPECT_TRUE(Sounds("sniff").empty());

    // A throw into the void: the animals turn sad and sniff.
    Pull(Vector2(-2, 0), Vector2(-2, -0.6f));
    EXPECT_EQ(AnimationOf(squirrel), "sniff2hungry");
    EXPECT_TRUE(TickUntil(squirrel, "hungry2sad", FramesToSettle));
    // Two sniff sounds, one each for the squirrel and the critter, because the owl does not react
    // to walnuts.
    EXPECT_EQ(Sounds("sniff").size(), 2u) << "one sniff for each sad animal";
    EXPECT_TRUE(TickUntil(squirrel, "sad", 60));
    EXPECT_TRUE(TickUntil(squirrel, "sad2idle", 60));
    EXPECT_TRUE(TickUntil(squirrel, "idle", 60));
    EXPECT_TRUE(Calm(owl)) << "rowan eaters never cared";
    // Two hungry looks in the whole test, one for the squirrel and one for the critter, even
    // though walnuts were grabbed three times.
    EXPECT_TRUE(EffectsSeen("FXHungry").size() == 2u) << "one look per animal at the first grab of the kind";
}

TEST_F(EaterFeedingTest, UndoBringsBackAnAnimalThatLeft)
{
    Food("Rowan", "rowan", Vector2(0, 0));
    Food("Spare", "walnut", Vector2(0, -3));
    // Each animal needs 1. The walnut is never thrown, so after the owl is fed the squirrel still
    // waits.
    CGOEater* owl = Eater("Owl", "owl", "rowan", 1, Vector2(3, 0));
    CGOEater* squirrel = Eater("Squirrel", "squirrel", "walnut", 1, Vector2(3, 3));
    Start();
    Pull(Vector2(0, 0), Vector2(-0.6f, 0));
    Tick(FramesToSettle);
    ASSERT_EQ(owl->GetRemainingAmount(), 0);
    EXPECT_FALSE(m_Controller->HasWon()) << "the squirrel still waits";
    // Full while another animal waits, the owl leaves with an escape sound and a star puff.
    EXPECT_FALSE(owl->IsShown()) << "a full animal leaves while others wait";
    EXPECT_EQ(Sounds("escape").size(), 1u);
    ASSERT_EQ(EffectsSeen("FXPuffStars").size(), 1u);

    // The undo message is followed by two frames before the owl's amount, animation, label and
    // transparency are checked as restored.
    m_Game->SendGlobalMessage("Undo", 0);
    Tick(2);
    EXPECT_TRUE(owl->IsShown());
    EXPECT_FLOAT_EQ(owl->GetTransparency(), 1.0f);
    EXPECT_EQ(owl->GetRemainingAmount(), 1);
    EXPECT_EQ(AnimationOf(owl), "idle");
    EXPECT_EQ(owl->GetLabel()->GetText(), "1");
    EXPECT_TRUE(owl->GetLabel()->IsShown());
    EXPECT_FLOAT_EQ(owl->GetLabel()->GetTransparency(), 1.0f);
    const std::vector<SEffectSeen> puffs = EffectsSeen("FXPuffNormal");
    // Exactly one of the normal puffs has scale 1.6.
    EXPECT_EQ(std::count_if(puffs.begin(), puffs.end(), [](const SEffectSeen& puff) { return puff.m_Scale == 1.6f; }), 1)
        << "a big puff where the animal's amount changed back";
    EXPECT_EQ(SpriteOf(owl)->FindChildByName("FXFinished1"), nullptr);
    EXPECT_EQ(SpriteOf(owl)->FindChildByName("FXFinished2"), nullptr);
    EXPECT_TRUE(squirrel->IsShown());
    // After a full settle the owl is still shown, so the leaving queued by the undone feed never
    // runs.
    Tick(FramesToSettle);
    EXPECT_TRUE(owl->IsShown()) << "the undone feed's queue is gone with it";

    // The same throw from (0, 0) feeds it again, so the rowan is back where that throw began.
    Pull(Vector2(0, 0), Vector2(-0.6f, 0));
    Tick(FramesToSettle);
    EXPECT_EQ(owl->GetRemainingAmount(), 0) << "the same throw feeds it again";
}
TEST_F(EaterFeedingTest, InBonusLevelsEveryBiteScoresAboveTheAnimal)
{
    std::vector<SWebScoreAward> awards;
    // Every award reaching the sink is recorded in order, so both bites can be checked.
    SetWebScoreSink([&](const SWebScoreAward& award) { awards.push_back(award); });
    GGameData->m_BonusLevel = true;
    Food("First", "walnut", Vector2(0, 0));
    Food("Second", "walnut", Vector2(0, 1));
    CGOEater* squirrel = Eater("Squirrel", "squirrel", "walnut", 1, Vector2(3, 0.5f));
    Start(30.0f);
    // The two pulls mirror each other about the squirrel's row y = 0.5, as in the first test.
    Pull(Vector2(0, 0), Vector2(-0.6f, -0.1f));
    Tick(FramesToSettle);
    ASSERT_EQ(squirrel->GetRemainingAmount(), 0);
    Pull(Vector2(0, 1), Vector2(-0.6f, 1.1f));
    Tick(FramesToSettle);
    // Two walnuts are eaten, although the squirrel needed only 1.
    EXPECT_EQ(GGameData->m_FoodEaten, 2) << "a full animal still eats in a bonus level";
    EXPECT_FALSE(m_Controller->HasWon()) << "bonus levels end by the clock";
    ASSERT_EQ(awards.size(), 2u);
    for (const SWebScoreAward& award : awards)
    {
        EXPECT_EQ(award.m_Points, 1);
        EXPECT_EQ(award.m_Type, 8);
        // The sprite stands 0.9 below the mouth; the squirrel's effects are 0.9 above it, points 0.45 lower.
        EXPECT_NEAR(award.m_Position.x, 3.0f, 1e-4f);
        // 0.5 − 0.9 + 0.9 − 0.45 = 0.05.
        EXPECT_NEAR(award.m_Position.y, 0.5f - 0.9f + 0.9f - 0.45f, 1e-4f);
    }
}
TEST_F(EaterFeedingTest, AnAnimalMissingItsPartsIsNamedAndStaysSafe)
{
    CLogCapture log;
    Food("Walnut", "walnut", Vector2(0, 0));
    Food("Spare", "walnut", Vector2(0, -3));
    // A mouth but no picture and no label: it eats without reactions.
    auto* plain = MakeNode<CGOEater>("Plain", m_Level);
    plain->m_Amount = 1;
    CPhysicsShape2DCircle* sensor = CircleShape(0.3f);
    sensor->m_IsSensor = true;
    // A static body with a sensor circle at (3, 0), on the throw's row, gives Plain a mouth.
    MakeBody("PlainBody", Vector2(3, 0), PBT_Static, {sensor}, plain);
    // No body at all: it can never be fed, and the level cannot be won.
    auto* ghost = MakeNode<CGOEater>("Ghost", m_Level);
    ghost->m_Amount = 1;
    Start();
    // Both missing parts are logged by name once the level starts.
    EXPECT_TRUE(log.Contains("Eater 'Plain' has no motion sprite"));
    EXPECT_TRUE(log.Contains("Eater 'Ghost' has no physics body"));
    Pull(Vector2(0, 0), Vector2(-0.6f, 0));
    Tick(FramesToSettle);
    EXPECT_EQ(plain->GetRemainingAmount(), 0);
    EXPECT_EQ(ghost->GetRemainingAmount(), 1);
    // Ghost's amount stays at 1, so the level is not won even though Plain is full.
    EXPECT_FALSE(m_Controller->HasWon());
    m_Game->SendGlobalMessage("Undo", 0);
    Tick(2);
    // Undo restores Plain's amount and visibility even without a sprite or label.
    EXPECT_EQ(plain->GetRemainingAmount(), 1);
    EXPECT_TRUE(plain->IsShown());
}
} // namespace
