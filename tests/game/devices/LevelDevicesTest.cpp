// The devices that are not web objects: movers and the enemy that eats flying food, spawn points, wind,
// the two wall classes and the strecher.
#include "tests/game/devices/DeviceTestScene.h"

#include "drawables/PointsNode.h"
#include "game/devices/Enemy.h"
#include "game/devices/Mover.h"
#include "game/devices/PhysWind.h"
#include "game/devices/SpawnPoint.h"
#include "game/devices/Strecher.h"
#include "game/devices/WallNode.h"
#include "game/devices/WallShapeNode.h"
#include "game/progress/GameData.h"
#include "scene/World.h"
#include "tests/support/LogCapture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using LevelDevicesTest = DeviceSceneTest;

// Drops z so that positions can be compared as 2D points.
Vector2 Flat(const Vector3& v)
{
    return Vector2(v.x, v.y);
}

TEST_F(LevelDevicesTest, MoverTravelsItsPointsAndComesBackOrRestarts)
{
    struct Case
    {
        const char* name;
        bool body;
        bool restart;
        // Where it is 0.25 s, 0.75 s and 1.15 s after the start at (0, 0), at 2 units a second to
        // (1, 0) and then (1, 1): after the last point it heads back to the first, or jumps there.
        Vector2 expected[3];
    };
    // The last column at 2 units a second: the path to (1, 1) is 2 units long, so the mover gets
    // there at 1.0 s and has 0.3 units left at 1.15 s. Going back toward (1, 0) gives (1, 0.7).
    // Restarting at (1, 0) and heading up again gives (1, 0.3).
    const Case cases[] = {
        {"transform, back", false, false, {Vector2(0.5f, 0.0f), Vector2(1.0f, 0.5f), Vector2(1.0f, 0.7f)}},
        {"transform, restart", false, true, {Vector2(0.5f, 0.0f), Vector2(1.0f, 0.5f), Vector2(1.0f, 0.3f)}},
        {"body, back", true, false, {Vector2(0.5f, 0.0f), Vector2(1.0f, 0.5f), Vector2(1.0f, 0.7f)}},
        {"body, restart", true, true, {Vector2(0.5f, 0.0f), Vector2(1.0f, 0.5f), Vector2(1.0f, 0.3f)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // TearDown followed by SetUp gives each case a fresh scene, action manager and sound
        // recorder.
        TearDown();
        SetUp();
        auto* mover = MakeNodeAt<CGOMover>("Mover", Vector3(), m_Level);
        mover->m_Speed = 2.0f;
        mover->m_RestartOnFinish = c.restart;
        mover->m_Points = {Vector3(1, 0, 0), Vector3(1, 1, 0)};
        CNode* moved = mover;
        if (c.body)
        {
            // In the body cases the test reads positions from the kinematic body child, not from
            // the mover node.
            moved = MakeBody("MoverBody", Vector2(), PBT_Kinematic, {CircleShape(0.2f)}, mover);
            mover->GetTransform()->SetPosition(Vector3());
        }
        Start();
        const float times[3] = {0.25f, 0.75f, 1.15f};
        float now = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            // The counts use 60 ticks a second, so the gaps of 0.25, 0.5 and 0.4 s become 15, 30
            // and 24 ticks. lround keeps float error from dropping a tick.
            Tick(int(std::lround((times[i] - now) * 60.0f)));
            now = times[i];
            const Vector2 at = Flat(moved->GetTransform()->GetPosition());
            // A body follows its velocity a step late and overshoots a point by up to a step.
            const float tolerance = c.body ? 0.15f : 0.04f;
            EXPECT_NEAR(at.x, c.expected[i].x, tolerance) << "at " << times[i];
            EXPECT_NEAR(at.y, c.expected[i].y, tolerance) << "at " << times[i];
        }
        // Turning m_State off must freeze the mover: after one tick to apply the change, 30 more
        // ticks may move it by no more than 1e-4.
        mover->m_State = false;
        Tick();
        const Vector2 stopped = Flat(moved->GetTransform()->GetPosition());
        Tick(30);
        EXPECT_NEAR((Flat(moved->GetTransform()->GetPosition()) - stopped).Length(), 0.0f, 1e-4f) << "State off stops it";
    }
}

TEST_F(LevelDevicesTest, MoverRollsOrTurnsToHeadWhereItGoes)
{
    struct Case
    {
        const char* name;
        bool head;
        float rotationAfterOneSecond; // degrees about z
    };
    // Rolling right turns it by Speed x RotSpeed degrees a second; heading turns it from up (0) to face
    // right (-90) and then moves it along its own heading.
    const Case cases[] = {{"rolling", false, 2.0f}, {"heading", true, -90.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto* mover = MakeNodeAt<CGOMover>("Mover", Vector3(), m_Level);
        mover->m_Speed = 1.0f;
        // Rolling at 1 unit a second with RotSpeed 2 gives 2 degrees after the 60 ticks of one
        // second. The faster RotSpeed 8 lets the heading case finish its turn to -90 within that
        // second.
        mover->m_RotSpeed = c.head ? 8.0f : 2.0f;
        mover->m_HeadToDirection = c.head;
        mover->m_Points = {Vector3(5, 0, 0)};
        Start();
        Tick(60);
        EXPECT_NEAR(mover->GetTransform()->GetRotation().z, c.rotationAfterOneSecond, 2.0f);
        EXPECT_GT(mover->GetTransform()->GetPosition().x, 0.5f);
        // The heading case drifts off the x axis while it turns, hence its looser y bound. The
        // rolling case must stay on the axis.
        EXPECT_NEAR(mover->GetTransform()->GetPosition().y, 0.0f, c.head ? 0.3f : 1e-4f);
    }
}

TEST_F(LevelDevicesTest, MoverInAnAreaStaysInsideIt)
{
    // The area is a 2 by 2 square centred at (3, 0). Every position must keep x in [2, 4] and y in
    // [-1, 1], with 0.05 of slack in the check below.
    auto* area = MakeNodeAt<CPointsNode>("Area", Vector3(3, 0, 0), m_Level);
    area->m_Points = {Vector3(-1, -1, 0), Vector3(1, -1, 0), Vector3(1, 1, 0), Vector3(-1, 1, 0)};
    auto* mover = MakeNodeAt<CGOMover>("Mover", Vector3(3, 0, 0), m_Level);
    mover->m_Speed = 3.0f;
    mover->m_Area = area;
    // A new spot every 0.3 to 0.5 s gives at least 10 changes over the 5 s below, so requiring 8
    // leaves some margin.
    mover->m_ChangePosInterval = FloatRange{0.3f, 0.5f};
    Start();
    // A target counts when GetTarget differs from its value on the previous frame.
    Vector3 previous = mover->GetTarget();
    int targets = 0;
    for (int i = 0; i < 5 * 60; ++i)
    {
        Tick();
        const Vector3 target = mover->GetTarget();
        if (target != previous)
            ++targets;
        previous = target;
        const Vector3 at = mover->GetTransform()->GetPosition();
        ASSERT_TRUE(at.x >= 1.95f && at.x <= 4.05f && at.y >= -1.05f && at.y <= 1.05f) << at.x << ", " << at.y;
    }
    EXPECT_GE(targets, 8) << "a new spot about every 0.4 s";
}

class EnemyTest : public DeviceSceneTest
{
protected:
    // Builds an enemy with m_State off, a kinematic circle body at `at`, an idle motion sprite
    // under that body and a Mouth node under the sprite. m_Motion is kept so tests can read and
    // drive the sprite's animation.
    CGOEnemy* MakeEnemy(Vector2 at)
    {
        auto* enemy = MakeNode<CGOEnemy>("Enemy", m_Level);
        enemy->m_State = false;
        CPhysicsBody2DNode* body = MakeBody("EnemyBody", at, PBT_Kinematic, {CircleShape(0.4f)}, enemy);
        m_Motion = Motion(body, "idle");
        MakeNodeAt<CNode>("Mouth", Vector3(at.x, at.y + 0.2f, 0), m_Motion);
        return enemy;
    }
    CMotionSpriteNode* m_Motion = nullptr;
};

TEST_F(EnemyTest, EatsTheFlyingCopy)
{
    // Thrower at the origin is the piece that gets thrown. Target, of the same kind, sits behind
    // the enemy at (4, 0), and the enemy at (2, 0) lies on the throw line.
    Piece<CGOWebObject>("Thrower", "rowan", Vector2(0, 0));
    Piece<CGOWebObject>("Spare", "walnut", Vector2(0, -3));
    CGOWebObject* target = Piece<CGOWebObject>("Target", "rowan", Vector2(4, 0));
    MakeEnemy(Vector2(2, 0));
    Start();
    Throw(Vector2(0, 0), Vector2(1, 0));
    CGOWebObject* copy = m_Controller->GetFlying();
    ASSERT_NE(copy, nullptr);
    // At 6 units a second the copy reaches the enemy at x = 2 well within the 60 ticks allowed.
    for (int i = 0; i < 60 && m_Controller->GetFlying(); ++i)
        Tick();
    EXPECT_EQ(m_Controller->GetFlying(), nullptr);
    EXPECT_FALSE(m_Controller->IsInputBlocked()) << "input is back once the copy is eaten";
    EXPECT_EQ(m_Motion->m_Animation, "eat");
    EXPECT_EQ(target->GetAmount(), 1) << "nothing got past";
    // Exactly one sound from the bite and slurp sets plays, for the one copy that was eaten.
    EXPECT_EQ(m_Audio.Count("bite1") + m_Audio.Count("bite2") + m_Audio.Count("bite3") + m_Audio.Count("bite4") +
                  m_Audio.Count("bite5") + m_Audio.Count("slurp1") + m_Audio.Count("slurp2") + m_Audio.Count("slurp3"),
              1);
}

TEST_F(EnemyTest, LeavesFoodThatIsNotFlyingAlone)
{
    CGOWebObject* food = Piece<CGOWebObject>("Food", "rowan", Vector2(2, 0));
    // A piece's first child is its body. Making it dynamic and clearing the -1 filter group that
    // Piece sets lets it touch the enemy 0.3 above it as ordinary food, and the enemy must leave
    // it alone because it is not the flying copy.
    auto* body = Cast<CPhysicsBody2DNode>(food->GetChildren());
    body->m_BodyType = PBT_Dynamic;
    body->m_Shapes[0]->m_FilterGroupIndex = 0;
    MakeEnemy(Vector2(2, 0.3f));
    Start();
    Tick(10);
    EXPECT_FALSE(food->IsMarkedToDestroy());
    EXPECT_EQ(m_Motion->m_Animation, "idle");
}

TEST_F(EnemyTest, AnimationChain)
{
    MakeEnemy(Vector2(2, 0));
    Start();
    struct Case
    {
        const char* finished;
        const char* next;
    };
    // Each finished animation is fed in as an NE_AnimationFinished event carrying its name. eat
    // leads to lick, and lick and blink both go back to idle.
    for (const Case& c : {Case{"eat", "lick"}, Case{"lick", "idle"}, Case{"blink", "idle"}})
    {
        SCOPED_TRACE(c.finished);
        m_Motion->SetAnimation(c.finished, 0);
        std::string name = c.finished;
        m_Motion->EmitEvent(CNode::NE_AnimationFinished, &name);
        EXPECT_EQ(m_Motion->m_Animation, c.next);
    }
    int blinks = 0;
    // At about one in three, 300 finished idles would give about 100 blinks. The bounds of 60 and
    // 140 keep random draws from failing the test.
    for (int i = 0; i < 300; ++i)
    {
        m_Motion->SetAnimation("idle", 0);
        std::string name = "idle";
        m_Motion->EmitEvent(CNode::NE_AnimationFinished, &name);
        blinks += m_Motion->m_Animation == "blink";
        EXPECT_TRUE(m_Motion->m_Animation == "blink" || m_Motion->m_Animation == "idle");
    }
    EXPECT_GT(blinks, 60) << "about one idle in three ends in a blink";
    EXPECT_LT(blinks, 140);
}

TEST_F(LevelDevicesTest, SpawnPointKeepsAtMostMaxLivingAlive)
{
    struct Case
    {
        const char* name;
        float lifeTime;
        bool contentParent; // without one the world raises no released events
    };
    // With no lifetime the two balls live on, so exactly two pops are heard. With 0.4 s lives, a
    // spawn every 0.1 s whenever there is room gives more than four spawns in 3 s.
    for (const Case& c : {Case{"forever", 0.0f, true}, Case{"short lives", 0.4f, true},
                          Case{"short lives, no released events", 0.4f, false}})
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (!c.contentParent)
            GWorld->SetContentParent(nullptr);
        // The template comes from a bare node with no parent, and MakeTemplate releases that node.
        CNode* ball = MakeNodeAt<CNode>("ball", Vector3());
        MakeTemplate(ball, "ball");
        auto* spawn = MakeNodeAt<CGOSpawnPoint>("Spawn", Vector3(1, 2, 0), m_Level);
        spawn->m_Objects = {SpawnObject{CName("ball"), 100}};
        // The first ball comes at 0.1 s and another every 0.1 s after that. The offset varies only
        // in x, so each ball must sit at y = 2 with x in [0.5, 1.5].
        spawn->m_FirstSpawnDelay = FloatRange{0.1f, 0.1f};
        spawn->m_SpawnInterval = FloatRange{0.1f, 0.1f};
        spawn->m_MaxLiving = 2;
        spawn->m_LifeTime = c.lifeTime;
        spawn->m_StartOffset = Vector2Range{Vector2(-0.5f, 0), Vector2(0.5f, 0)};
        spawn->m_Sound = CName("pop");
        // The balls are looked up among m_Level's children below.
        GGameData->m_LevelRoot = m_Level;
        Start();
        unsigned most = 0;
        int spawned = 0;
        for (int i = 0; i < 3 * 60; ++i)
        {
            // The test counts one pop per spawn, so the growth of the count over a tick is the
            // number of balls spawned in it.
            const int before = m_Audio.Count("pop");
            Tick();
            spawned += m_Audio.Count("pop") - before;
            std::vector<CNode*> living;
            m_Level->GetChildrenByName(CName("ball"), living, false);
            unsigned alive = 0;
            // A ball may still be listed while marked to destroy, so only unmarked balls count
            // toward the limit of two.
            for (CNode* node : living)
                alive += !node->IsMarkedToDestroy();
            most = std::max(most, alive);
            ASSERT_LE(alive, 2u) << "frame " << i;
            for (CNode* node : living)
            {
                const Vector3 at = node->GetTransform()->GetPosition();
                ASSERT_NEAR(at.y, 2.0f, 1e-4f);
                ASSERT_LE(std::fabs(at.x - 1.0f), 0.5f + 1e-4f);
            }
        }
        EXPECT_EQ(most, 2u);
        if (c.lifeTime > 0.0f)
            EXPECT_GT(spawned, 4) << "the dead make room for new ones";
        else
            EXPECT_EQ(spawned, 2);
    }
}

TEST_F(LevelDevicesTest, WindPushesOnlyDynamicBodiesInItsArea)
{
    auto* wind = MakeNode<CGOPhysWind>("Wind", m_Level);
    wind->m_Force = Vector2(0.05f, 0.0f);
    // The wind's area is the sensor box of its static body at the origin.
    CPhysicsShape2DBox* area = BoxShape(Vector2(2, 2));
    area->m_IsSensor = true;
    MakeBody("WindBody", Vector2(0, 0), PBT_Static, {area}, wind);
    struct Case
    {
        const char* name;
        Vector2 at;
        EPhysBodyType type;
        bool pushed;
    };
    const Case cases[] = {
        {"inside", Vector2(0, 0), PBT_Dynamic, true},
        {"outside", Vector2(0, 5), PBT_Dynamic, false},
        {"inside, static", Vector2(0.5f, 0.5f), PBT_Static, false},
    };
    std::vector<CPhysicsBody2DNode*> balls;
    for (const Case& c : cases)
    {
        CPhysicsBody2DNode* ball = MakeBody(c.name, c.at, c.type, {CircleShape(0.1f)}, m_Level);
        // With zero gravity the wind is the only push, so an unpushed ball's x must not move by
        // more than 1e-5.
        ball->m_GravityScaler = 0.0f;
        balls.push_back(ball);
    }
    Start();
    // This is half a second of wind, and in that time the dynamic ball inside must move more than
    // 0.05 in x.
    Tick(30);
    for (size_t i = 0; i < balls.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        const float moved = balls[i]->GetTransform()->GetPosition().x - cases[i].at.x;
        if (cases[i].pushed)
            EXPECT_GT(moved, 0.05f);
        else
            EXPECT_NEAR(moved, 0.0f, 1e-5f);
    }
}

TEST_F(LevelDevicesTest, WallsBounceTheCopy)
{
    struct Case
    {
        const char* name;
        bool shape;
    };
    for (const Case& c : {Case{"outline wall", true}, Case{"strip wall", false}})
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Piece<CGOWebObject>("Thrower", "rowan", Vector2(0, 0));
        Piece<CGOWebObject>("Spare", "walnut", Vector2(0, -3));
        // The outline wall spans x from 2.5 to 3.5 and the strip wall stands at x = 2.6. Both
        // cross the line y = 0 that the copy flies along from the origin.
        if (c.shape)
        {
            auto* wall = MakeNodeAt<CGOWallShapeNode>("Wall", Vector3(2.5f, 0, 0), m_Level);
            wall->m_Points = {Vector2(0, -1), Vector2(1, -1), Vector2(1, 1), Vector2(0.5f, 1.5f), Vector2(0, 1)};
            wall->m_RenderPasses = TestPass::Main3D;
        }
        else
        {
            auto* wall = MakeNodeAt<CGOWallNode>("Wall", Vector3(2.6f, 0, 0), m_Level);
            wall->m_Points = {Vector2(0, -1.5f), Vector2(0, 0.7f), Vector2(0, 1.5f)};
            wall->m_Thickness = 0.2f;
            wall->m_RenderPasses = TestPass::Main3D;
        }
        Start();
        Throw(Vector2(0, 0), Vector2(1, 0));
        CGOWebObject* copy = m_Controller->GetFlying();
        ASSERT_NE(copy, nullptr);
        // At 6 units a second the copy reaches the wall in about 0.4 s. After 40 ticks it has
        // bounced once and is still in flight, heading toward negative x.
        Tick(40);
        ASSERT_EQ(m_Controller->GetFlying(), copy);
        EXPECT_EQ(GGameData->m_BounceCount, 1);
        EXPECT_LT(copy->GetBody()->GetLinearVelocity().x, 0.0f) << "on its way back";
        EXPECT_LT(At(copy).x, 2.5f);
    }
}

TEST_F(LevelDevicesTest, WallsMakeTheirPictureAndSayWhenTheirPointsMakeNoWall)
{
    auto* shape = MakeNodeAt<CGOWallShapeNode>("Shape", Vector3(0, 0, 0), m_Level);
    shape->m_Points = {Vector2(0, 0), Vector2(2, 0), Vector2(2, 1), Vector2(0, 1)};
    shape->m_RenderPasses = TestPass::Main3D;
    auto* strip = MakeNodeAt<CGOWallNode>("Strip", Vector3(0, 3, 0), m_Level);
    strip->m_Points = {Vector2(0, 0), Vector2(1, 0), Vector2(1, 1)};
    strip->m_RenderPasses = TestPass::Main3D;
    auto* crossed = MakeNodeAt<CGOWallShapeNode>("Crossed", Vector3(5, 0, 0), m_Level);
    crossed->m_Points = {Vector2(0, 0), Vector2(1, 1), Vector2(1, 0), Vector2(0, 1)};
    auto* single = MakeNodeAt<CGOWallNode>("Single", Vector3(8, 0, 0), m_Level);
    single->m_Points = {Vector2(0, 0)};
    CLogCapture log;
    Start();
    // The four-corner outline fills with two triangles.
    EXPECT_EQ(shape->GetFillMesh().TriangleCount(), 2u);
    EXPECT_EQ(shape->GetBorderMesh().TriangleCount(), 8u) << "a quad along each of the four edges";
    EXPECT_EQ(shape->m_Shapes.size(), 2u);
    EXPECT_NE(shape->GetBody(), nullptr);
    // The strip's three points make two segments of two triangles each, hence 4 triangles, and it
    // has 2 shapes, as many as its segments.
    EXPECT_EQ(strip->GetMesh().TriangleCount(), 4u);
    EXPECT_EQ(strip->m_Shapes.size(), 2u);
    // The crossed outline's edges (0, 0)-(1, 1) and (1, 0)-(0, 1) cut each other, and a single
    // point makes no segment. Both walls get no shapes and a log line naming the wall.
    EXPECT_TRUE(crossed->m_Shapes.empty());
    EXPECT_TRUE(single->m_Shapes.empty());
    EXPECT_TRUE(log.Contains("Wall 'Crossed'"));
    EXPECT_TRUE(log.Contains("Wall 'Single'"));
}

// The cake border's drips hung upside down along a wall's underside: the picture's top row (v = 1) must
// be the upper edge of every border quad, whichever way the outline runs.
TEST_F(LevelDevicesTest, WallBorderPictureStaysUprightOnEveryEdge)
{
    const std::vector<Vector2> box = {Vector2(0, 0), Vector2(2, 0), Vector2(2, 1), Vector2(0, 1)};
    struct Case
    {
        const char* name;
        bool reversed;
    };
    for (const Case& c : {Case{"counter-clockwise", false}, Case{"clockwise", true}})
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto* wall = MakeNodeAt<CGOWallShapeNode>("Cake", Vector3(0, 0, 0), m_Level);
        wall->m_Points = box;
        if (c.reversed)
            std::reverse(wall->m_Points.begin(), wall->m_Points.end());
        wall->m_RenderPasses = TestPass::Main3D;
        Start();
        const std::vector<Vector3>& at = wall->GetBorderMesh().Positions();
        const std::vector<TexCoord>& uv = wall->GetBorderMesh().TexCoords();
        // Four edges, each drawn as a quad of four corners, give 16 border positions.
        ASSERT_EQ(at.size(), 16u);
        int horizontal = 0;
        for (size_t quad = 0; quad < at.size(); quad += 4)
        {
            // Corners a, a', b, b': the first two share one end, across the strip.
            const float rise = at[quad + 1].y - at[quad].y;
            if (std::fabs(rise) < 1e-4f)
                continue; // the two upright sides
            ++horizontal;
            // In either corner order this is the y of the lower-v corner minus the y of the
            // higher-v corner, so it is negative only when the higher v lies on the upper side.
            const float topToBottom = uv[quad].v > uv[quad + 1].v ? rise : -rise;
            EXPECT_LT(topToBottom, 0.0f) << "quad " << quad / 4 << " has its picture upside down";
            // The two corners differ by exactly 1 in v, the full height of the picture.
            EXPECT_NEAR(std::fabs(uv[quad].v - uv[quad + 1].v), 1.0f, 1e-6f);
        }
        EXPECT_EQ(horizontal, 2) << "the top and the underside";
    }
}

TEST_F(LevelDevicesTest, StrecherStretchesOutPullsBackAndDestroysTheCopyWhileOut)
{
    auto* strecher = MakeNode<CGOStrecher>("Strecher", m_Level);
    // Visible time is fixed at 2 s and hidden time at 10 s, so the strecher pulls back once and
    // then stays hidden for the rest of the test.
    strecher->m_StartDelay = 0.5f;
    strecher->m_StrechTime = 0.2f;
    strecher->m_VisibleInterval = FloatRange{2.0f, 2.0f};
    strecher->m_HiddenInterval = FloatRange{10.0f, 10.0f};
    auto* sprite = MakeNodeAt<CSpriteNode>("Tongue", Vector3(2, -2, 0), strecher);
    sprite->m_Size = Vector2(4.0f, 0.4f);
    sprite->GetTransform()->SetRotation(Vector3(0, 0, 90.0f)); // up across the throw
    sprite->m_RenderPasses = TestPass::Main3D;
    // Tip is a child at the sprite's local origin, so its world position shows where the stretched
    // end lies.
    CNode* tip = MakeNodeAt<CNode>("Tip", Vector3(), sprite);
    Piece<CGOWebObject>("Thrower", "rowan", Vector2(0, 0));
    Piece<CGOWebObject>("Spare", "walnut", Vector2(0, -3));
    CGOWebObject* target = Piece<CGOWebObject>("Target", "rowan", Vector2(4, 0));
    Start();
    EXPECT_FALSE(strecher->IsOut());
    // The start delay takes 30 ticks, and the 6 more ticks are 0.1 s of the 0.2 s stretch, so it
    // is about half out. Twelve more ticks bring it to 0.3 s, past the stretch time, so it is
    // fully out.
    Tick(30 + 6);
    EXPECT_TRUE(strecher->IsOut());
    EXPECT_NEAR(strecher->GetStretch(), 0.5f, 0.1f) << "halfway out 0.1 s in";
    Tick(12);
    EXPECT_NEAR(strecher->GetStretch(), 1.0f, 1e-5f);
    // u = 1 mapping to 4 matches the sprite's length of 4.
    EXPECT_NEAR(strecher->GetTextureMatrix().TransformPoint(Vector3(1, 1, 0)).x, 4.0f, 1e-4f) << "repeats along its length";
    // The tip sat at twice the sprite's offset from the level origin.
    const Vector3 end = tip->GetTransform()->GetWorldPosition();
    EXPECT_NEAR(end.x, 2.0f, 1e-3f);
    EXPECT_NEAR(end.y, 2.0f, 1e-3f) << "the tip rides the stretched end";
    // The copy flies along y = 0 across the tongue at x = 2, so it must die before it reaches
    // Target at (4, 0).
    Throw(Vector2(0, 0), Vector2(1, 0));
    Settle();
    EXPECT_EQ(target->GetAmount(), 1) << "the copy died on the strecher";
    // Two more seconds take the strecher past its 2 s visible time, and the 10 s hidden time keeps
    // it in afterwards.
    Tick(2 * 60);
    EXPECT_FALSE(strecher->IsOut()) << "pulled back after its visible time";
}
// A magpie from a spawn point snatches the copy thrown at the target behind it, and a rolling saw
// sends the copy back; in both lanes undo gives the thrown piece back to throw again, while the
// creature and the saw go on with their own motion.
TEST_F(LevelDevicesTest, SpawnedMagpieAndRollingSawStopTheCopyAndUndoGivesThePieceBack)
{
    struct Case
    {
        const char* name;
        bool magpie; // else a saw
    };
    for (const Case& c : {Case{"magpie", true}, Case{"saw", false}})
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        CGOWebObject* thrower = Piece<CGOWebObject>("Thrower", "rowan", Vector2(0, 0));
        Piece<CGOWebObject>("Spare", "walnut", Vector2(0, -3));
        CGOWebObject* target = Piece<CGOWebObject>("Target", "rowan", Vector2(4, 0));
        CGOMover* mover = nullptr;
        if (c.magpie)
        {
            // The magpie is built outside the level with CreateObject, given its body, idle sprite
            // and Mouth, and made into the "magpie" template that the nest at (2, 0) spawns.
            auto* magpie = CObject::CreateObject<CGOEnemy>();
            magpie->m_Name = CName("Magpie");
            magpie->m_Speed = 0.2f;
            magpie->m_Points = {Vector3(0, 0, 0), Vector3(0, 0.3f, 0)};
            CPhysicsBody2DNode* body = MakeBody("MagpieBody", Vector2(0, 0), PBT_Kinematic, {CircleShape(0.4f)}, magpie);
            MakeNodeAt<CNode>("Mouth", Vector3(-0.3f, 0, 0), Motion(body, "idle"));
            MakeTemplate(magpie, "magpie");
            auto* nest = MakeNodeAt<CGOSpawnPoint>("Nest", Vector3(2, 0, 0), m_Level);
            nest->m_Objects = {SpawnObject{CName("magpie"), 100}};
            nest->m_FirstSpawnDelay = FloatRange{0.1f, 0.1f};
            // The first spawn comes at 0.1 s and the next not for 100 s, with at most one alive,
            // so exactly one magpie appears in this test.
            nest->m_SpawnInterval = FloatRange{100.0f, 100.0f};
            nest->m_MaxLiving = 1;
            GGameData->m_LevelRoot = m_Level;
        }
        else
        {
            mover = MakeNode<CGOMover>("Saw", m_Level);
            mover->m_Speed = 0.2f;
            // The saw moves only in y, through 0.3 at 0.2 units a second, while RotSpeed 5 makes
            // it turn.
            mover->m_RotSpeed = 5.0f;
            mover->m_Points = {Vector3(0, 0, 0), Vector3(0, 0.3f, 0)};
            MakeBody("SawBody", Vector2(2, 0), PBT_Kinematic, {CircleShape(0.5f)}, mover);
        }
        Start();
        // Twelve ticks are 0.2 s, past the nest's first spawn at 0.1 s.
        Tick(12);
        if (c.magpie)
        {
            mover = Cast<CGOMover>(m_Level->FindChildByClass(CGOEnemy::GetStaticClass(), false));
            ASSERT_NE(mover, nullptr) << "the nest sent out its magpie";
            // The spawned magpie starts at the nest, at x = 2.
            EXPECT_NEAR(mover->GetCurrentPosition().x, 2.0f, 1e-4f);
        }
        else
        {
            EXPECT_NE(mover->GetMoverBody()->GetBody()->GetAngularVelocity(), 0.0f) << "the saw rolls as it goes";
        }

        Throw(Vector2(0, 0), Vector2(1, 0));
        ASSERT_NE(m_Controller->GetFlying(), nullptr);
        float furthest = 0.0f;
        // This is the same loop as Settle, but it records the copy's furthest x on each frame,
        // checking GetBody before using it.
        for (int i = 0; i < FramesToSettle && m_Controller->GetFlying(); ++i)
        {
            if (CGOWebObject* copy = m_Controller->GetFlying(); copy && copy->GetBody())
                furthest = std::max(furthest, copy->GetBody()->GetTransform()->GetPosition().x);
            Tick();
        }
        Tick();
        EXPECT_EQ(target->GetAmount(), 1) << "nothing got past";
        // Both blockers sit at x = 2, so a copy that never got that far was stopped by them.
        EXPECT_LT(furthest, 2.0f) << "stopped at the " << c.name;
        if (c.magpie)
        {
            EXPECT_EQ(Cast<CGOEnemy>(mover)->GetMotionSprite()->m_Animation, "eat");
        }

        const Vector3 before = mover->GetCurrentPosition();
        // Undo arrives as a global message. At 0.2 units a second, the blocker should move about
        // 0.1 in the 30 ticks, well above the 0.01 bound.
        GGame->SendGlobalMessage("Undo", 0);
        Tick(30);
        EXPECT_FALSE(mover->IsMarkedToDestroy()) << "undo leaves the " << c.name << " alone";
        EXPECT_GT((mover->GetCurrentPosition() - before).Length(), 0.01f) << "and it keeps moving";
        // The thrower gets WBF_IsThrowable back, and a second throw must start a new flight.
        EXPECT_TRUE(thrower->HasWBFlag(WBF_IsThrowable)) << "the piece is back";
        Throw(Vector2(0, 0), Vector2(1, 0));
        EXPECT_NE(m_Controller->GetFlying(), nullptr) << "and can be thrown again";
    }
}
} // namespace
