// The gameplay controller driven through the input queue at a fixed step: grabbing, pulling, throwing
// a copy and what the copy does on contact, the stuck check, and that a fixed sequence of inputs gives
// the same level every run.
#include "tests/game/WebTestScene.h"

#include "drawables/SpriteNode.h"
#include "game/web/WebLink.h"
#include "game/web/WebScoring.h"
#include "logic/ActionTargets.h"
#include "physics/PhysicsBody2DNode.h"
#include "tests/support/PhysicsBuilders.h"
#include "tests/support/SceneBuilders.h"

#include <cstdint>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
using WebControllerTest = WebSceneTest;

// Positions that follow the pointer directly are expected to match it to within this tolerance;
// the flight tests use looser bounds of their own.
constexpr float Tolerance = 1e-4f;

// Throw flights last up to 3 s; this lets any copy finish.
constexpr int FramesToSettle = 240;
} // namespace

// The cases bracket the reach. A press 0.45 from the centre grabs and one 0.55 away does not.
// Without WBF_IsDraggable nothing is grabbed, even when the food is throwable and mergeable.
TEST_F(WebControllerTest, PressGrabsOnlyDraggableFoodWithinReach)
{
    struct Case
    {
        const char* name;
        Vector2 press;
        unsigned char flags;
        bool grabbed;
    };
    const Case cases[] = {
        {"on the centre", Vector2(0, 0), WBF_IsDraggable | WBF_IsThrowable, true},
        {"0.45 away", Vector2(0.45f, 0), WBF_IsDraggable, true},
        {"0.55 away", Vector2(0, -0.55f), WBF_IsDraggable | WBF_IsThrowable, false},
        {"not draggable", Vector2(0, 0), WBF_IsThrowable | WBF_IsMergeable, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the scene so that food, the controller and the counters from the
        // previous case are gone before the next one starts.
        TearDown();
        SetUp();
        CGOWebObject* food = Food("Food", "rowan", Vector2(0, 0), c.flags);
        Start();
        Press(c.press);
        EXPECT_EQ(m_Controller->GetDragged(), c.grabbed ? food : nullptr);
        if (c.grabbed)
        {
            // The grab records the food's kind, and the check runs only when something was
            // grabbed.
            EXPECT_EQ(m_Controller->GetLastGrabbedKind(), CName("rowan"));
        }
        Release();
    }
}

// The pull is held within 0.7 of the rest position along the pointer's direction. A pointer at
// (-2,0) leaves the food at (-0.7,0). The throw velocity is ten times the held pull and points the
// other way, so 10 × 0.7 = 7 along +x.
TEST_F(WebControllerTest, PullIsHeldWithinReachOfTheRestPosition)
{
    CGOWebObject* food = Food("Food", "rowan", Vector2(0, 0));
    Start();
    Press(Vector2(0, 0));
    MoveTo(Vector2(0, -0.3f));
    EXPECT_NEAR(At(food).y, -0.3f, Tolerance) << "a short pull follows the pointer";
    // A pull of 0.3 has not yet armed the throw, so the arrow stays hidden.
    EXPECT_FALSE(m_Controller->GetArrow()->IsShown()) << "not armed at 0.3";
    MoveTo(Vector2(-2.0f, 0));
    EXPECT_NEAR(At(food).x, -0.7f, Tolerance);
    EXPECT_NEAR(At(food).y, 0.0f, Tolerance);
    EXPECT_TRUE(m_Controller->GetArrow()->IsShown());
    EXPECT_NEAR(m_Controller->GetThrowVelocity().x, 7.0f, Tolerance) << "10 times the capped pull";
}

// A pull of 0.35 is still short of arming, so releasing it throws nothing and counts no throw. The
// strand to the nail then draws the food back, and it comes to rest at its rest position.
TEST_F(WebControllerTest, ShortPullThrowsNothingAndTheFoodGoesHome)
{
    CGOWebObject* food = Food("Food", "rowan", Vector2(0, 0));
    // Flags of 0 make the nail neither draggable, throwable nor mergeable, so it only serves as a
    // fixed end for the strand.
    CGOWebObject* anchor = Food("Anchor", "nail", Vector2(0, 1), 0);
    ASSERT_TRUE(CGOWebLink::LinkObjects(anchor, food, 0.0f));
    Start();
    Pull(Vector2(0, 0), Vector2(0, -0.35f));
    EXPECT_EQ(m_Controller->GetFlying(), nullptr);
    EXPECT_EQ(food->m_Kind, CName("rowan")) << "still food, not a knot";
    EXPECT_EQ(GGameData->m_Counters.m_Throws, 0);
    Tick(FramesToSettle);
    EXPECT_EQ(food->m_MotionState, CGOWebObject::MS_Resting);
    EXPECT_NEAR(At(food).x, 0.0f, Tolerance);
    EXPECT_NEAR(At(food).y, 0.0f, Tolerance);
}

// A pull of 0.5 to the left gives a copy flying at 5 along +x. The pulled food stays in place as a
// knot that can no longer be dragged and keeps its one strand. The copy is a new object with no
// strands.
TEST_F(WebControllerTest, ThrowFliesACopyAtTenTimesThePullAndLeavesAKnot)
{
    CGOWebObject* food = Food("Food", "walnut", Vector2(0, 0));
    CGOWebObject* anchor = Food("Anchor", "nail", Vector2(0, 1), 0);
    ASSERT_TRUE(CGOWebLink::LinkObjects(anchor, food, 0.0f));
    Start();
    Pull(Vector2(0, 0), Vector2(-0.5f, 0));
    CGOWebObject* copy = m_Controller->GetFlying();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, food);
    EXPECT_TRUE(copy->GetLinks().empty()) << "the copy has no strands";
    EXPECT_EQ(copy->m_Kind, CName("walnut"));
    const Vector2 velocity = copy->GetBody()->GetLinearVelocity();
    EXPECT_NEAR(velocity.x, 5.0f, 1e-3f);
    EXPECT_NEAR(velocity.y, 0.0f, 1e-3f);
    EXPECT_EQ(food->m_Kind, CName("knot"));
    EXPECT_FALSE(food->HasWBFlag(WBF_IsDraggable));
    EXPECT_EQ(food->GetLinks().size(), 1u) << "the strand stays on the knot";
    EXPECT_EQ(GGameData->m_Counters.m_Throws, 1);
}

// Each rowan copy that lands on the rowan target raises its amount by one, and the sprite follows
// as rowan_2, then rowan_3. The spare walnut is of another kind and keeps its amount of 1.
TEST_F(WebControllerTest, CopyMergesIntoFoodOfItsKindUpToThePictureOfThree)
{
    CGOWebObject* thrower = Food("Thrower", "rowan", Vector2(0, 0));
    CGOWebObject* second = Food("Second", "rowan", Vector2(0, 1.0f));
    CGOWebObject* target = Food("Target", "rowan", Vector2(3, 0));
    CGOWebObject* spare = Food("Spare", "walnut", Vector2(0, -3)); // keeps the level going
    Start();
    Pull(Vector2(0, 0), Vector2(-0.6f, 0));
    Tick(FramesToSettle);
    EXPECT_EQ(m_Controller->GetFlying(), nullptr);
    EXPECT_EQ(target->GetAmount(), 2);
    EXPECT_EQ(target->GetSpriteTexture(), "rowan_2");
    EXPECT_TRUE(GGameData->m_MergedDuringThrow);

    // The second pull is 0.6 left and 0.2 up from (0,1). That aims the copy along (3,-1), slope
    // 1/3, which leads from (0,1) straight at the target at (3,0).
    Pull(Vector2(0, 1.0f), Vector2(-0.6f, 1.0f + 0.6f * 1.0f / 3.0f));
    Tick(FramesToSettle);
    EXPECT_EQ(target->GetAmount(), 3);
    EXPECT_EQ(target->GetSpriteTexture(), "rowan_3");
    EXPECT_EQ(spare->GetAmount(), 1);
    EXPECT_EQ(thrower->m_Kind, CName("knot"));
    EXPECT_EQ(second->m_Kind, CName("knot"));
}

// A honey copy hitting rowan is removed without merging. The target keeps amount 1 and its plain
// sprite, and no merge is flagged for the throw.
TEST_F(WebControllerTest, CopyOfAnotherKindIsDestroyedAndTheTargetStays)
{
    Food("Thrower", "honey", Vector2(0, 0));
    CGOWebObject* target = Food("Target", "rowan", Vector2(3, 0));
    Start();
    Pull(Vector2(0, 0), Vector2(-0.6f, 0));
    Tick(FramesToSettle);
    EXPECT_EQ(m_Controller->GetFlying(), nullptr);
    EXPECT_EQ(target->GetAmount(), 1);
    EXPECT_EQ(target->GetSpriteTexture(), "rowan");
    EXPECT_FALSE(GGameData->m_MergedDuringThrow);
    // GetChildren gives the first child, so a null next sibling means the controller has one child
    // left: the copy's node is gone.
    EXPECT_EQ(m_Controller->GetChildren()->GetNextSibling(), nullptr) << "only the arrow is left under the controller";
}

// Forty steps at 1/60 s are enough for the copy to reach the wall near x = 2 and come back. Score
// type 4 is the award for a second bounce, checked in the next test, so it must stay at 0 here.
TEST_F(WebControllerTest, BouncesOffWallsAreCounted)
{
    Food("Thrower", "rowan", Vector2(0, 0));
    Food("Spare", "walnut", Vector2(0, -3));
    Wall("Right", Vector2(2.0f, 0), Vector2(0.1f, 4.0f));
    Start();
    Pull(Vector2(0, 0), Vector2(-0.7f, 0));
    Tick(40);
    // The copy's solid circle and its sensor both touch the wall: still one bounce.
    EXPECT_EQ(GGameData->m_BounceCount, 1);
    EXPECT_EQ(GGameData->m_Counters.m_ScoreTypeCounts[4], 0) << "no double-bounce award for one bounce";
}

// Both box fixtures belong to one static body. The copy arrives at their seam and may touch both
// in the same step, yet this still counts as one bounce.
TEST_F(WebControllerTest, AWallMadeOfPiecesBouncesOnceWhereThePiecesMeet)
{
    Food("Thrower", "rowan", Vector2(0, 0));
    Food("Spare", "walnut", Vector2(0, -3));
    // Two boxes of one wall meet at y = 0, where the copy arrives.
    auto* owner = MakeNode("Right", m_Level);
    MakeBody("RightBody", Vector2(2.0f, 0), PBT_Static,
             {BoxShape(Vector2(0.1f, 2.0f), Vector2(0, 1.0f)), BoxShape(Vector2(0.1f, 2.0f), Vector2(0, -1.0f))}, owner);
    Start();
    Pull(Vector2(0, 0), Vector2(-0.7f, 0));
    Tick(40);
    EXPECT_EQ(GGameData->m_BounceCount, 1);
    EXPECT_EQ(GGameData->m_Counters.m_ScoreTypeCounts[4], 0);
}

// The sink collects every score award. This pull gives a velocity of (7,-0.5), so the copy crosses
// between the walls at x = ±2. The loop stops at the second bounce, within 2 s, so the award list
// holds only what two bounces produce.
TEST_F(WebControllerTest, SecondBounceAwardsFifteenPoints)
{
    std::vector<SWebScoreAward> awards;
    SetWebScoreSink([&](const SWebScoreAward& award) { awards.push_back(award); });
    Food("Thrower", "rowan", Vector2(0, 0));
    Food("Spare", "walnut", Vector2(0, -3));
    Wall("Right", Vector2(2.0f, 0), Vector2(0.1f, 4.0f));
    Wall("Left", Vector2(-2.0f, 0), Vector2(0.1f, 4.0f));
    Start();
    Pull(Vector2(0, 0), Vector2(-0.7f, 0.05f));
    for (int i = 0; i < 120 && GGameData->m_BounceCount < 2; ++i)
        Tick();
    ASSERT_EQ(GGameData->m_BounceCount, 2);
    ASSERT_EQ(awards.size(), 1u);
    EXPECT_EQ(awards[0].m_Points, 15);
    EXPECT_EQ(awards[0].m_Type, 4);
}

// The wall is 0.01 thick. A copy at 7 units/s moves about 0.117 per 1/60 s step, more than ten
// times that thickness. The copy is checked after every step, so it must never be seen beyond x =
// 1.
TEST_F(WebControllerTest, FastCopyDoesNotPassThroughAThinWall)
{
    Food("Thrower", "rowan", Vector2(0, 0));
    Food("Spare", "walnut", Vector2(0, -3));
    Wall("Thin", Vector2(1.0f, 0), Vector2(0.01f, 4.0f));
    Start();
    Pull(Vector2(0, 0), Vector2(-0.7f, 0));
    CGOWebObject* copy = m_Controller->GetFlying();
    ASSERT_NE(copy, nullptr);
    for (int i = 0; i < 30 && m_Controller->GetFlying(); ++i)
    {
        Tick();
        ASSERT_LT(At(copy).x, 1.0f) << "frame " << i;
    }
}

// Only the rowan is throwable, because the knot is merely mergeable. Throwing the rowan turns it
// into a knot. Once the copy is gone, no throwable food is left and the level ends as failed.
TEST_F(WebControllerTest, LevelFailsOnceNoThrowableFoodIsLeft)
{
    Food("Last", "rowan", Vector2(0, 0));
    Food("Knot", "knot", Vector2(1, 1), WBF_IsMergeable);
    Start();
    Tick(30);
    EXPECT_FALSE(m_Controller->IsFinished()) << "food is left";
    // The copy is still in the air right after the release, so the level must wait for it before
    // judging.
    Pull(Vector2(0, 0), Vector2(0, -0.6f));
    EXPECT_FALSE(m_Controller->IsFinished()) << "not while the copy flies";
    Tick(FramesToSettle);
    EXPECT_TRUE(m_Controller->IsFinished());
    EXPECT_TRUE(m_Controller->HasFailed());
    // The press lands on the knot at (1,1), but after the level ends no press grabs anything.
    Press(Vector2(1, 1));
    EXPECT_EQ(m_Controller->GetDragged(), nullptr) << "no input once finished";
}

// The same inputs at the same step give the same level, bit for bit.
TEST_F(WebControllerTest, FixedInputsGiveIdenticalRuns)
{
    // Each run rebuilds the same scene, strands and walls, then plays the same inputs. It returns
    // every object's position and amount, followed by the bounce count and the throw count.
    auto run = [this]() {
        TearDown();
        SetUp();
        std::vector<CGOWebObject*> objects = {
            Food("A", "rowan", Vector2(0, 0)),      Food("B", "rowan", Vector2(2.5f, 0.3f)),
            Food("C", "honey", Vector2(1.0f, 1.2f)), Food("D", "rowan", Vector2(-1.0f, 1.0f)),
            Food("Top", "nail", Vector2(0.5f, 2.5f), 0)};
        CGOWebLink::LinkObjects(objects[4], objects[0], 0.0f);
        CGOWebLink::LinkObjects(objects[4], objects[2], 0.0f);
        CGOWebLink::LinkObjects(objects[0], objects[2], 0.0f);
        CGOWebLink::LinkObjects(objects[3], objects[0], 0.0f);
        Wall("Floor", Vector2(0, -2.5f), Vector2(5, 0.1f));
        Wall("Right", Vector2(3.5f, 0), Vector2(0.1f, 5));
        Start();
        Pull(Vector2(0, 0), Vector2(-0.55f, -0.2f));
        Tick(20);
        // This press and release come 20 steps into the flight, so they test that input is ignored
        // while a copy flies.
        Press(Vector2(-1.0f, 1.0f)); // ignored: the copy is still flying
        Release();
        Tick(FramesToSettle);
        Pull(Vector2(-1.0f, 1.0f), Vector2(-1.5f, 0.9f));
        Tick(90);
        std::vector<float> state;
        for (CGOWebObject* object : objects)
        {
            const Vector2 p = At(object);
            state.insert(state.end(), {p.x, p.y, float(object->GetAmount())});
        }
        state.push_back(float(GGameData->m_BounceCount));
        state.push_back(float(GGameData->m_Counters.m_Throws));
        return state;
    };
    const std::vector<float> first = run();
    const std::vector<float> second = run();
    ASSERT_EQ(first.size(), second.size());
    // memcmp compares the floats bit for bit, which is stricter than ==. For example, it tells
    // -0.0 from 0.0.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    // The last entry is m_Throws, so 2 means neither pull was lost.
    EXPECT_EQ(first.back(), 2.0f) << "both pulls threw";
}

// Undo after a throw, whether the copy has merged or is still in the air, restores the level exactly.
TEST_F(WebControllerTest, UndoRestoresPositionsAmountsAndCounters)
{
    struct Case
    {
        const char* name;
        int framesAfterThrow;
    };
    // After 240 steps the copy has merged into the target. After 5 steps it is still in flight.
    // Undo must handle both.
    for (const Case& c : {Case{"after the merge", FramesToSettle}, Case{"while the copy flies", 5}})
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        CGOWebObject* thrower = Food("Thrower", "rowan", Vector2(0, 0));
        CGOWebObject* target = Food("Target", "rowan", Vector2(3, 0));
        CGOWebObject* top = Food("Top", "nail", Vector2(1.5f, 1.5f), 0);
        CGOWebLink::LinkObjects(top, thrower, 0.0f);
        CGOWebLink::LinkObjects(top, target, 0.0f);
        Start();
        // These values are set after Start, so the snapshot holds non-default amounts and counters
        // that the undo has to bring back.
        target->SetAmount(2);
        GGameData->m_Counters.m_MergeStreak = 2;
        GGameData->m_Counters.m_LastMergedKind = CName("honey");
        const SLevelCounters before = GGameData->m_Counters;

        Pull(Vector2(0, 0), Vector2(-0.6f, 0));
        Tick(c.framesAfterThrow);
        EXPECT_TRUE(GGameData->m_UndoAvailable);
        m_Game->SendGlobalMessage("Undo", 0);
        Tick();

        EXPECT_EQ(m_Controller->GetFlying(), nullptr);
        EXPECT_FALSE(GGameData->m_UndoAvailable);
        for (CGOWebObject* object : {thrower, target, top})
        {
            EXPECT_EQ(object->GetBodyPosition(), object->m_RestPosition) << object->GetName().c_str();
            EXPECT_EQ(object->m_MotionState, CGOWebObject::MS_Resting);
        }
        EXPECT_EQ(thrower->GetSpriteTexture(), "rowan");
        EXPECT_EQ(thrower->GetWBFlags(), WBF_IsDraggable | WBF_IsThrowable | WBF_IsMergeable);
        EXPECT_EQ(target->GetAmount(), 2);
        EXPECT_EQ(target->GetSpriteTexture(), "rowan_2");
        const SLevelCounters& after = GGameData->m_Counters;
        EXPECT_EQ(after.m_Throws, before.m_Throws);
        // m_Throws and m_ThrowCount are separate counters: undo takes back the first, while the
        // second keeps the undone throw.
        EXPECT_EQ(after.m_ThrowCount, before.m_ThrowCount + 1) << "the second throw counter is not taken back";
        EXPECT_EQ(after.m_MergeStreak, before.m_MergeStreak);
        EXPECT_EQ(after.m_LastMergedKind, before.m_LastMergedKind);
        EXPECT_EQ(std::memcmp(after.m_ScoreTypeCounts, before.m_ScoreTypeCounts, sizeof(before.m_ScoreTypeCounts)), 0);
        // Each GetNextSibling steps over one child. The third child having no sibling means the
        // arrow and the two joints are all that remain.
        EXPECT_EQ(m_Controller->GetChildren()->GetNextSibling()->GetNextSibling()->GetNextSibling(), nullptr)
            << "the arrow and the two strands' joints are all that is left under the controller";

        // Throwing again shows that the undo gave the food back its flags and its resting state.
        Pull(Vector2(0, 0), Vector2(-0.6f, 0));
        EXPECT_NE(m_Controller->GetFlying(), nullptr) << "the restored food throws again";
    }
}

// The aim's reflection is the direction the copy really takes off the wall, and food in the way is a
// collider, not a bounce.
TEST_F(WebControllerTest, AimPredictsTheBounceOffAWall)
{
    Food("Thrower", "rowan", Vector2(0, 0));
    Food("Spare", "walnut", Vector2(0, -3));
    CNode* wall = Wall("Right", Vector2(2.0f, 0), Vector2(0.1f, 4.0f));
    Start();
    Press(Vector2(0, 0));
    // The pull (-0.6,-0.3) aims along (6,3). Against a vertical wall the reflection flips x and
    // keeps y.
    MoveTo(Vector2(-0.3f, -0.15f));
    MoveTo(Vector2(-0.6f, -0.3f));
    const CGOWebControllerGame::SAimHit aim = m_Controller->ComputeAim();
    ASSERT_TRUE(aim.m_Hit);
    EXPECT_EQ(aim.m_Owner, wall);
    EXPECT_TRUE(aim.m_Bounces);
    EXPECT_NEAR(aim.m_Reflected.x, -aim.m_Direction.x, 1e-5f);
    EXPECT_NEAR(aim.m_Reflected.y, aim.m_Direction.y, 1e-5f);
    Release();
    CGOWebObject* copy = m_Controller->GetFlying();
    ASSERT_NE(copy, nullptr);
    for (int i = 0; i < 60 && GGameData->m_BounceCount == 0; ++i)
        Tick();
    ASSERT_EQ(GGameData->m_BounceCount, 1);
    // One more step after the bounce is counted, so the velocity is read from a step that comes
    // after the bounce.
    Tick();
    Vector2 velocity = copy->GetBody()->GetLinearVelocity();
    const float speed = velocity.Normalize();
    // The expected speed is 10 × √(0.36 + 0.09) ≈ 6.708, the launch speed.
    EXPECT_NEAR(speed, 10.0f * std::sqrt(0.6f * 0.6f + 0.3f * 0.3f), 1e-2f) << "no speed lost in the bounce";
    EXPECT_NEAR(velocity.x, aim.m_Reflected.x, 1e-3f);
    EXPECT_NEAR(velocity.y, aim.m_Reflected.y, 1e-3f);
}

// The knot at (1,0) lies on the line of the aim, but the aim passes it by. The first hit is the
// honey's circle at 2 - 0.25 = 1.75, reported as a collider rather than a bounce.
TEST_F(WebControllerTest, AimAtFoodIsACollisionAndKnotsAreSeenThrough)
{
    Food("Thrower", "rowan", Vector2(0, 0));
    Food("Knot", "knot", Vector2(1.0f, 0), WBF_IsMergeable);
    CGOWebObject* target = Food("Target", "honey", Vector2(2.0f, 0));
    Start();
    Press(Vector2(0, 0));
    MoveTo(Vector2(-0.5f, 0));
    const CGOWebControllerGame::SAimHit aim = m_Controller->ComputeAim();
    ASSERT_TRUE(aim.m_Hit);
    EXPECT_EQ(aim.m_Owner, target);
    EXPECT_FALSE(aim.m_Bounces);
    EXPECT_NEAR(aim.m_Point.x, 2.0f - 0.25f, 1e-3f) << "the food's circle, radius 0.25";
    Release();
}

TEST_F(WebControllerTest, ThrowsMergesAndBouncesAreHeard)
{
    struct CRecordingAudio : IActionAudio
    {
        void PlaySound(const std::string& name, float volume) override { m_Played.emplace_back(name, volume); }
        std::vector<std::pair<std::string, float>> m_Played;
    } audio;
    // The recorder is installed before any throw and removed before it goes out of scope. The list
    // then holds exactly the sounds of the two throws.
    InstallActionAudio(&audio);
    Food("Thrower", "rowan", Vector2(0, 0));
    Food("Second", "rowan", Vector2(0, 1));
    Food("Target", "rowan", Vector2(3, 0));
    Food("Spare", "walnut", Vector2(0, -3));
    Wall("Ceiling", Vector2(0, 2.5f), Vector2(4.0f, 0.1f));
    Start();
    Pull(Vector2(0, 0), Vector2(-0.6f, 0));
    Tick(FramesToSettle);
    // A downward pull of 0.6 from (0,1) throws the copy up at 6 units/s. The ceiling's underside
    // is at 2.45, so the copy's rim meets it after 1.2 units, well inside the 30 steps.
    Pull(Vector2(0, 1), Vector2(0, 0.4f));
    Tick(30); // up to the ceiling and back, not yet down to the walnut
    InstallActionAudio(nullptr);
    using Played = std::vector<std::pair<std::string, float>>;
    // The sounds come in order: a whoosh for the first throw, a plup for its merge into the
    // target, a whoosh for the second throw, and a bounce off the ceiling, each at its own volume.
    EXPECT_EQ(audio.m_Played, (Played{{"whoosh", 1.0f}, {"plup", 0.5f}, {"whoosh", 1.0f}, {"bounce", 0.4f}}));
}

// A bonus level's countdown starts with the first grab; when it runs out input ends and, a second
// later, the level flow hears that the bonus level is over.
TEST_F(WebControllerTest, BonusCountdownEndsTheLevel)
{
    struct SMessages
    {
        std::vector<std::string> m_Seen;
        void OnMessage(const std::string& message, unsigned int) { m_Seen.push_back(message); }
        bool Saw(const std::string& message) const
        {
            return std::find(m_Seen.begin(), m_Seen.end(), message) != m_Seen.end();
        }
    } messages;
    CGame::Event_OnGlobalMessage.Connect(&messages, &SMessages::OnMessage);
    GGameData->m_BonusLevel = true;
    Food("Food", "rowan", Vector2(0, 0));
    // The controller starts with 2 s on the countdown. Three idle seconds (180 steps) leave it
    // untouched.
    CGOWebControllerGame* controller = Start(2.0f);
    Tick(180);
    EXPECT_FLOAT_EQ(controller->GetRemainingTime(), 2.0f) << "waits for the first grab";
    Press(Vector2(0, 0));
    Release();
    // At 60 steps per second, 60 steps after the grab leave 1 s on the countdown and 120 steps use
    // it up. The remaining time then stays at 0 rather than going negative.
    Tick(60);
    EXPECT_FALSE(controller->IsFinished());
    Tick(60);
    EXPECT_TRUE(controller->IsFinished());
    EXPECT_EQ(controller->GetRemainingTime(), 0.0f);
    EXPECT_FALSE(messages.Saw("BonusLevelFinished"));
    // The message is missing when the countdown ends and present 70 steps (about 1.17 s) later,
    // which brackets the one-second delay.
    Tick(70);
    EXPECT_TRUE(messages.Saw("BonusLevelFinished"));
    EXPECT_FALSE(controller->HasFailed()) << "bonus levels do not fail";
    // The handler is disconnected before the local struct goes out of scope.
    CGame::Event_OnGlobalMessage.DisconnectAll(&messages);
}

// A thrown stone shatters on the first thing it touches: a wall without a bounce, food with a knock that
// sets the food swinging but leaves its amount alone.
TEST_F(WebControllerTest, StoneShattersOnFirstContact)
{
    // The stone's flags lack WBF_IsMergeable. The checks below show that it neither bounces nor
    // merges, and is only destroyed.
    constexpr unsigned char StoneFlags = WBF_IsDraggable | WBF_IsThrowable | WBF_IsDestroyable;
    {
        SCOPED_TRACE("wall");
        Food("Stone", "stone", Vector2(0, 0), StoneFlags);
        Food("Spare", "walnut", Vector2(0, -3));
        Wall("Right", Vector2(2.0f, 0), Vector2(0.1f, 4.0f));
        Start();
        Pull(Vector2(0, 0), Vector2(-0.7f, 0));
        ASSERT_NE(m_Controller->GetFlying(), nullptr);
        Tick(40);
        EXPECT_EQ(m_Controller->GetFlying(), nullptr);
        // The stone breaks on the wall, so the bounce count stays at 0.
        EXPECT_EQ(GGameData->m_BounceCount, 0);
    }
    {
        SCOPED_TRACE("food");
        // The first block ran on the scene prepared for the test, so only the second block needs a
        // rebuild.
        TearDown();
        SetUp();
        Food("Stone", "stone", Vector2(0, 0), StoneFlags);
        CGOWebObject* rowan = Food("Rowan", "rowan", Vector2(2.0f, 0));
        CGOWebObject* top = Food("Top", "nail", Vector2(2.0f, 1.5f), 0);
        CGOWebLink::LinkObjects(top, rowan, 0.0f);
        Start();
        Pull(Vector2(0, 0), Vector2(-0.7f, 0));
        Tick(30);
        EXPECT_EQ(m_Controller->GetFlying(), nullptr);
        EXPECT_EQ(rowan->GetAmount(), 1);
        EXPECT_EQ(rowan->GetSpriteTexture(), "rowan");
        // The knock moves the rowan out of its rest, pushes it to x > 2 along the throw, and
        // leaves its amount and sprite as they were.
        EXPECT_EQ(rowan->m_MotionState, CGOWebObject::MS_Released) << "knocked into a swing";
        EXPECT_GT(At(rowan).x, 2.0f) << "pushed along the throw";
    }
}
