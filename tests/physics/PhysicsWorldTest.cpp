// The physics world inside the world's tick: falling and resting bodies, the step rule, gravity
// changes, and the queries (hit test, ray casts, box queries).
#include "PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Adds nothing to the shared fixture, so each test gets a game, a world and a physics world ticked
// at TestStep through PhysicsSceneTest.
class PhysicsWorldTest : public PhysicsSceneTest
{
};
} // namespace

TEST_F(PhysicsWorldTest, DynamicBodyFallsAndRestsOnStaticBody)
{
    // The floor is 20 by 1 and centred on the origin, so its top edge is at y = 0.5. The 1 by 1
    // box starts 4.5 above that edge.
    CPhysicsBody2DNode* floor = MakeBody("Floor", {0, 0}, PBT_Static, {BoxShape({20, 1})});
    CPhysicsBody2DNode* box = MakeBody("Box", {0, 5}, PBT_Dynamic, {BoxShape({1, 1})});
    Add({floor, box});
    ASSERT_NE(box->GetBody(), nullptr);

    // Free fall first: Box2D's semi-implicit Euler, one step per tick, copied into the node.
    const int fallTicks = 20;
    Ticks(fallTicks);
    // With semi-implicit Euler the velocity after k steps is -9.8·k·dt, and each step moves by
    // that velocity, so after n steps the drop is 9.8·dt²·n(n+1)/2. For n = 20 that is
    // 9.8·210/3600 ≈ 0.572, giving y ≈ 4.428. n(n+1) is always even, so the integer division loses
    // nothing.
    float expected = 5.0f - 9.8f * TestStep * TestStep * float(fallTicks * (fallTicks + 1) / 2);
    EXPECT_NEAR(PositionOf(box).y, expected, 1e-4f);
    // After 20 steps the velocity is -9.8·20/60 ≈ -3.267.
    EXPECT_NEAR(box->GetLinearVelocity().y, -9.8f * TestStep * fallTicks, 1e-4f);

    // 220 more ticks (about 3.7 s) give the box time to land, settle and sleep. The 0.03 tolerance
    // allows for Box2D's contact slop.
    Ticks(220);
    EXPECT_NEAR(PositionOf(box).y, 1.0f, 0.03f) << "on the floor's top edge at 0.5";
    EXPECT_NEAR(PositionOf(box).x, 0.0f, 1e-3f);
    EXPECT_NEAR(box->GetTransform()->GetRotation().z, 0.0f, 0.01f);
    EXPECT_FALSE(box->GetBody()->IsAwake()) << "at rest it falls asleep";
    EXPECT_EQ(PositionOf(floor), Vector2(0, 0)) << "a static body never writes its transform";
}

TEST_F(PhysicsWorldTest, BodyBelowAParentWithTranslationTakesItsWorldPosition)
{
    // The holder is a plain node that has only a transform. It is passed as the body's parent, and
    // the body's local position is (1, 1).
    CNode* holder = MakeNode<CNode>("Holder");
    holder->CreateTransform()->SetPosition(Vector3(3, 4, 0));
    CPhysicsBody2DNode* body = MakeBody("Body", {1, 1}, PBT_Static, {BoxShape({1, 1})}, holder);
    Add({holder});
    ASSERT_NE(body->GetBody(), nullptr);
    // Local (1, 1) plus the parent's (3, 4) gives (4, 5), both on the node and where the b2Body
    // was created.
    EXPECT_EQ(PositionOf(body), Vector2(4, 5));
    EXPECT_EQ(body->GetBody()->GetPosition(), b2Vec2(4, 5));
}

TEST_F(PhysicsWorldTest, StepRepeatsThePreviousStepForZeroOrLongFrames)
{
    struct Case
    {
        const char* what;
        std::vector<float> frames;
        float lastStep;
    };
    // A step above 1/29 s (about 0.0345), or at or below zero, is not taken. The previous step is
    // reused instead, so 0.1 falls back to 1/40, while 1/30 (0.0333) is used as given.
    const Case cases[] = {
        {"a normal frame is the step", {1.0f / 50.0f}, 1.0f / 50.0f},
        {"a zero frame repeats the previous step", {1.0f / 50.0f, 0.0f}, 1.0f / 50.0f},
        {"a frame longer than 1/29 s repeats it", {1.0f / 40.0f, 0.1f}, 1.0f / 40.0f},
        {"a negative frame repeats it", {1.0f / 40.0f, -1.0f}, 1.0f / 40.0f},
        {"before any step the default is 1/60", {0.0f}, 0.016666668f},
        {"1/30 s is still taken as it is", {1.0f / 30.0f}, 1.0f / 30.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case builds its own physics world outside the game, so the remembered step starts
        // from its default. The world is released at the end of the case.
        auto* physics = CObject::CreateObject<CPhysicsWorld2D>();
        physics->Initialize();
        b2BodyDef def;
        def.type = b2_dynamicBody;
        b2Body* body = physics->GetWorld()->CreateBody(&def);
        b2CircleShape disc; // a body without fixtures has no mass, and gravity does not move it
        disc.m_radius = 0.5f;
        body->CreateFixture(&disc, 1.0f);
        float before = 0.0f;
        for (float frame : c.frames)
        {
            // Velocity is sampled before each frame. After the loop, `before` holds the value from
            // just before the last frame, so the difference measures only that frame: for 1/50 it
            // is -9.8/50 = -0.196.
            before = body->GetLinearVelocity().y;
            physics->OnTick(frame);
        }
        EXPECT_FLOAT_EQ(physics->GetLastStep(), c.lastStep);
        EXPECT_NEAR(body->GetLinearVelocity().y - before, -9.8f * c.lastStep, 1e-5f) << "the last frame stepped that long";
        physics->Release();
    }
}

TEST_F(PhysicsWorldTest, GravityChangeReachesTheRunningWorld)
{
    CPhysicsBody2DNode* ball = MakeBody("Ball", {0, 0}, PBT_Dynamic, {CircleShape(0.5f)});
    Add({ball});
    // One tick under default gravity gives about -9.8/60 ≈ -0.163. Thirty ticks at +5 then add
    // 5·30/60 = 2.5, ending near +2.34.
    Tick();
    EXPECT_LT(ball->GetLinearVelocity().y, 0.0f);
    // The property is set by name from a string, and the check right after shows the running
    // b2World already has it.
    ASSERT_TRUE(m_Physics->SetProperty("Gravity.Y", "5"));
    EXPECT_EQ(m_Physics->GetWorld()->GetGravity(), b2Vec2(0, 5));
    Ticks(30);
    EXPECT_GT(ball->GetLinearVelocity().y, 0.0f);
}

TEST_F(PhysicsWorldTest, HitTestFindsDynamicBodiesOnly)
{
    // Each box is 2 by 2. The wall covers x from -1 to 1, the dynamic box 4 to 6 and the kinematic
    // one 9 to 11, so x = 7.5 lies in a gap.
    CPhysicsBody2DNode* wall = MakeBody("Wall", {0, 0}, PBT_Static, {BoxShape({2, 2})});
    CPhysicsBody2DNode* box = MakeBody("Box", {5, 0}, PBT_Dynamic, {BoxShape({2, 2})});
    CPhysicsBody2DNode* lift = MakeBody("Lift", {10, 0}, PBT_Kinematic, {BoxShape({2, 2})});
    Add({wall, box, lift});
    EXPECT_EQ(m_Physics->HitTest({0.5f, 0.5f}), nullptr) << "inside a static wall";
    EXPECT_EQ(m_Physics->HitTest({5.5f, -0.5f}), box);
    EXPECT_EQ(m_Physics->HitTest({10, 0}), nullptr) << "inside a kinematic body";
    EXPECT_EQ(m_Physics->HitTest({7.5f, 0}), nullptr) << "between the bodies";
    // A NaN point must give no body rather than a match.
    EXPECT_EQ(m_Physics->HitTest({NAN, 0}), nullptr);
}

// Three unit boxes on the x axis at 2, 5 and 8, a sensor at 11; rays along the axis.
TEST_F(PhysicsWorldTest, RayCastsReportCrossingsWithNormalAndFraction)
{
    CPhysicsBody2DNode* near = MakeBody("Near", {2, 0}, PBT_Static, {BoxShape({1, 1})});
    CPhysicsBody2DNode* middle = MakeBody("Middle", {5, 0}, PBT_Dynamic, {BoxShape({1, 1})});
    CPhysicsBody2DNode* far = MakeBody("Far", {8, 0}, PBT_Static, {BoxShape({1, 1})});
    CPhysicsShape2D* sensorShape = BoxShape({1, 1});
    sensorShape->m_IsSensor = true;
    CPhysicsBody2DNode* sensor = MakeBody("Sensor", {11, 0}, PBT_Static, {sensorShape});
    // Gravity is zeroed both on the stored property and on the running b2World, so nothing pulls
    // the dynamic middle box off the axis.
    m_Physics->m_Gravity = Vector2(0, 0);
    m_Physics->GetWorld()->SetGravity(b2Vec2(0, 0));
    Add({near, middle, far, sensor});

    struct Case
    {
        const char* what;
        Vector2 from, to;
        bool sensors;
        CPhysicsBody2DNode* hit;
        Vector2 normal;
        float fraction;
        unsigned all; // crossings reported by RayCast
    };
    // Each box reaches 0.5 from its centre. From x = 0 the ray meets the near box at 1.5, fraction
    // 1.5/20. From x = 20 it meets the sensor at 11.5 (8.5/20) or, skipping it, the far box at 8.5
    // (11.5/20). Downwards from y = 10 it meets the middle box's top at 0.5 (9.5/20).
    const Case cases[] = {
        {"left to right meets the near box's left face", {0, 0}, {20, 0}, false, near, {-1, 0}, 1.5f / 20.0f, 4},
        {"right to left meets the sensor's face only when asked", {20, 0}, {0, 0}, true, sensor, {1, 0}, 8.5f / 20.0f, 4},
        {"right to left skips the sensor", {20, 0}, {0, 0}, false, far, {1, 0}, 11.5f / 20.0f, 4},
        {"downwards onto the middle box's top", {5, 10}, {5, -10}, false, middle, {0, 1}, 9.5f / 20.0f, 1},
        {"a ray that ends before the first box", {0, 0}, {1, 0}, false, nullptr, {}, 0, 0},
        {"a ray of no length", {5, 0}, {5, 0}, false, nullptr, {}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RayCastHitData hit;
        bool found = m_Physics->RayCastNearest(c.from, c.to, hit, c.sensors);
        EXPECT_EQ(found, c.hit != nullptr);
        if (found)
        {
            EXPECT_EQ(hit.body, c.hit);
            EXPECT_TRUE(hit.normal.Equals(c.normal, 1e-4f));
            EXPECT_NEAR(hit.fraction, c.fraction, 2e-3f);
            // The reported point must sit on the segment at the reported fraction, so point and
            // fraction agree.
            EXPECT_TRUE(hit.point.Equals(Vector2::Lerp(c.from, c.to, hit.fraction), 1e-4f));
        }
        std::vector<RayCastHitData> hits;
        // RayCast gets no sensor flag, yet the horizontal rays count all four bodies, sensor
        // included, in either direction. The vertical ray crosses only the middle box.
        EXPECT_EQ(m_Physics->RayCast(c.from, c.to, hits), c.all);
        EXPECT_EQ(hits.size(), c.all);
    }
}

TEST_F(PhysicsWorldTest, BoxQueryListsEachOverlappingBodyOnce)
{
    // A's second fixture sits at local (1, 0), so A spans x from -0.5 to 1.5, and B spans 3.5 to
    // 4.5.
    CPhysicsBody2DNode* a = MakeBody("A", {0, 0}, PBT_Static, {BoxShape({1, 1}), BoxShape({1, 1}, {1, 0})});
    CPhysicsBody2DNode* b = MakeBody("B", {4, 0}, PBT_Static, {BoxShape({1, 1})});
    Add({a, b});
    std::vector<CPhysicsBody2DNode*> found;
    // The corners (2, 1) and (-1, -1) give the box from (-1, -1) to (2, 1). It touches both of A's
    // fixtures and misses B.
    EXPECT_EQ(m_Physics->QueryAABB({2, 1}, {-1, -1}, found), 1u) << "corners in any order";
    EXPECT_EQ(found, std::vector<CPhysicsBody2DNode*>{a}) << "two fixtures, one entry";
    found.clear();
    // Widened to x = 5, the box reaches B as well.
    EXPECT_EQ(m_Physics->QueryAABB({-1, -1}, {5, 1}, found), 2u);
}

// Releasing the physics world while bodies and joints still point into it leaves them without.
TEST_F(PhysicsWorldTest, NodesLetGoWhenThePhysicsWorldGoes)
{
    CPhysicsBody2DNode* box = MakeBody("Box", {0, 0}, PBT_Dynamic, {BoxShape({1, 1})});
    Add({box});
    ASSERT_NE(box->GetBody(), nullptr);
    // The world's pointer is cleared before the release, so the Tick at the end runs without a
    // physics world to step.
    GWorld->m_PhysicsWorld = nullptr;
    m_Physics->Release();
    m_Physics = nullptr;
    // Once the physics world is gone, the node must have no b2Body. After that, an impulse does
    // nothing, the mass reads 0, and a Tick runs through the bodiless node.
    EXPECT_EQ(box->GetBody(), nullptr);
    box->ApplyImpulseToCenter({1, 0});
    EXPECT_EQ(box->GetMass(), 0.0f);
    Tick();
}
