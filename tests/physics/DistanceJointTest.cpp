// Distance joints in the engine's terms on Box2D 2.4: the allow-shrink spring against the stock spring,
// rigid rods, and the rope.
#include "PhysicsTestSupport.h"

#include "physics/Box2DJoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
struct Trace
{
    std::vector<float> distance; // per step, from the anchor
};

// A static anchor at the origin and a free 1 kg disc at (x, 0), joined by a distance joint of rest
// length 2; no gravity. 120 steps.
Trace Simulate(float startX, float frequencyHz, bool allowShrink)
{
    b2World world(b2Vec2(0, 0));
    b2BodyDef anchorDef;
    b2Body* anchor = world.CreateBody(&anchorDef);
    b2CircleShape disc;
    disc.m_radius = 0.2f;
    b2Body* body = MakeBody(world, b2_dynamicBody, b2Vec2(startX, 0), disc, 1.0f / (b2_pi * 0.04f));

    b2DistanceJointDef def;
    def.Initialize(anchor, body, anchor->GetPosition(), body->GetPosition());
    Physics::SetupDistanceJointDef(def, 2.0f, frequencyHz, 0.1f);
    auto* joint = static_cast<b2DistanceJoint*>(world.CreateJoint(&def));
    Physics::CShrinkingJoints shrinking;
    if (allowShrink)
        shrinking.Set(joint, 2.0f);

    Trace run;
    for (int i = 0; i < 120; ++i)
    {
        shrinking.Apply();
        world.Step(TestStep, 8, 3);
        run.distance.push_back(body->GetPosition().Length());
    }
    return run;
}

float Min(const std::vector<float>& v)
{
    return *std::min_element(v.begin(), v.end());
}
float Max(const std::vector<float>& v)
{
    return *std::max_element(v.begin(), v.end());
}
} // namespace

// Stretched, both springs pull the same way until the shrinking one reaches its rest length; from
// there the stock spring bounces back out while the shrinking one never pushes.
TEST(DistanceJointTest, ShrinkingSpringPullsWhenStretchedAndNeverPushes)
{
    Trace stock = Simulate(3.0f, 2.0f, false);
    Trace shrink = Simulate(3.0f, 2.0f, true);
    size_t firstCompressed = 0;
    while (firstCompressed < shrink.distance.size() && shrink.distance[firstCompressed] > 2.0f)
    {
        EXPECT_FLOAT_EQ(shrink.distance[firstCompressed], stock.distance[firstCompressed]) << "step " << firstCompressed;
        ++firstCompressed;
    }
    ASSERT_GT(firstCompressed, 3u) << "pulled in over several steps";
    ASSERT_LT(firstCompressed, 60u) << "the pull brought it inside its rest length";

    EXPECT_GT(Min(stock.distance), 0.9f) << "the stock spring pushes back when compressed";
    EXPECT_LT(Min(shrink.distance), 0.5f) << "the shrinking spring lets it coast inwards";
    EXPECT_LE(Max(shrink.distance), 3.0f);
}

TEST(DistanceJointTest, CompressedShrinkingSpringLeavesTheBodyWhereItIs)
{
    struct Case
    {
        const char* what;
        float frequencyHz;
        bool allowShrink;
        float minDistance, maxDistance; // over the 120 steps
    };
    const Case cases[] = {
        {"stock spring pushes out past its rest length", 2.0f, false, 1.0f, 2.5f},
        {"shrinking spring does not push", 2.0f, true, 1.0f, 1.0f},
        // A rod has no spring: the flag changes nothing and the rod snaps to its length.
        {"rigid rod ignores the flag", 0.0f, true, 2.0f, 2.0f},
        {"rigid rod", 0.0f, false, 2.0f, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Trace run = Simulate(1.0f, c.frequencyHz, c.allowShrink);
        if (c.minDistance == c.maxDistance)
        {
            EXPECT_NEAR(run.distance.back(), c.minDistance, 1e-3f);
            EXPECT_NEAR(run.distance[60], c.minDistance, 1e-3f);
        }
        else
        {
            EXPECT_NEAR(Min(run.distance), c.minDistance, 0.05f);
            EXPECT_GT(Max(run.distance), c.maxDistance - 0.2f);
        }
    }
}

TEST(DistanceJointTest, LiveSpringSettingsSwitchBetweenRodAndSpring)
{
    b2World world(b2Vec2(0, 0));
    b2BodyDef anchorDef;
    b2Body* anchor = world.CreateBody(&anchorDef);
    b2Body* body = MakeBox(world, b2_dynamicBody, b2Vec2(1, 0), 0.1f, 0.1f);
    b2DistanceJointDef def;
    def.Initialize(anchor, body, anchor->GetPosition(), body->GetPosition());
    Physics::SetupDistanceJointDef(def, 1.0f, 0.0f, 0.0f);
    auto* joint = static_cast<b2DistanceJoint*>(world.CreateJoint(&def));
    EXPECT_FALSE(Physics::IsSoftDistanceJoint(joint));

    // A longer rod: the limits follow the length (Box2D clamps the minimum to the old maximum).
    Physics::SetDistanceJointSpring(joint, 2.5f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(joint->GetMinLength(), 2.5f);
    EXPECT_FLOAT_EQ(joint->GetMaxLength(), 2.5f);
    for (int i = 0; i < 60; ++i)
        world.Step(TestStep, 8, 3);
    EXPECT_NEAR(body->GetPosition().Length(), 2.5f, 1e-3f);

    Physics::SetDistanceJointSpring(joint, 2.5f, 3.0f, 0.5f);
    EXPECT_TRUE(Physics::IsSoftDistanceJoint(joint));
    EXPECT_GT(joint->GetStiffness(), 0.0f);
    EXPECT_GT(joint->GetDamping(), 0.0f);

    // Negative settings count as 0: a rod again.
    Physics::SetDistanceJointSpring(joint, 2.5f, -3.0f, -1.0f);
    EXPECT_FALSE(Physics::IsSoftDistanceJoint(joint));
}

// The rope only limits the distance: inside its length the body falls freely.
TEST(DistanceJointTest, RopeHoldsAtItsMaximumLengthOnly)
{
    b2World world(b2Vec2(0, -10));
    b2BodyDef anchorDef;
    b2Body* anchor = world.CreateBody(&anchorDef);
    b2Body* body = MakeBox(world, b2_dynamicBody, b2Vec2(0, -1), 0.1f, 0.1f);
    b2DistanceJointDef def;
    Physics::SetupRopeJointDef(def, anchor, body, b2Vec2(0, 0), b2Vec2(0, 0), 3.0f);
    world.CreateJoint(&def);

    float velocity = 0.0f, y = -1.0f;
    for (int i = 0; i < 10; ++i)
    {
        world.Step(TestStep, 8, 3);
        velocity -= 10.0f * TestStep;
        y += velocity * TestStep;
    }
    EXPECT_NEAR(body->GetPosition().y, y, 1e-4f) << "free fall inside the rope's length";
    for (int i = 0; i < 110; ++i)
        world.Step(TestStep, 8, 3);
    EXPECT_NEAR(body->GetPosition().y, -3.0f, 0.02f);
}

TEST(DistanceJointTest, ShrinkingListForgetsJoints)
{
    b2World world(b2Vec2(0, 0));
    b2Body* a = MakeBox(world, b2_dynamicBody, b2Vec2(0, 0), 0.1f, 0.1f);
    b2Body* b = MakeBox(world, b2_dynamicBody, b2Vec2(1, 0), 0.1f, 0.1f);
    b2DistanceJointDef def;
    def.Initialize(a, b, a->GetPosition(), b->GetPosition());
    Physics::SetupDistanceJointDef(def, 1.0f, 1.0f, 0.0f);
    auto* joint = static_cast<b2DistanceJoint*>(world.CreateJoint(&def));

    Physics::CShrinkingJoints list;
    list.Set(joint, 1.0f);
    list.Set(joint, 1.5f);
    EXPECT_EQ(list.Size(), 1u);
    EXPECT_FLOAT_EQ(list.GetRestLength(joint), 1.5f);
    list.Remove(joint);
    EXPECT_FALSE(list.Contains(joint));
    EXPECT_EQ(list.GetRestLength(joint), 0.0f);
}
