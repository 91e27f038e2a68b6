// The physics debug view: which primitives Box2D's debug callbacks become.
#include "PhysicsTestSupport.h"

#include "physics/Box2DDebugDraw.h"
#include "physics/PhysicsWorld2D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// One recorded renderer call: kind says which callback made it, and points are copied out of the
// caller's array, so they can still be checked after the call returns.
struct Primitive
{
    enum Kind
    {
        Line,
        Loop,
        Fan
    } kind;
    std::vector<Vector2> points;
    Color color;
};

// Records every call in arrival order, so tests can check the order, count, point count and colour
// of each primitive; begins counts only BeginDebugDraw calls.
class CRecordingRenderer : public IPhysicsDebugRenderer
{
public:
    void BeginDebugDraw() override { ++begins; }
    void DrawLine(const Vector2& a, const Vector2& b, const Color& color) override
    {
        primitives.push_back({Primitive::Line, {a, b}, color});
    }
    void DrawLineLoop(const Vector2* points, unsigned count, const Color& color) override
    {
        // Copies the range [points, points + count); a count of 0 gives an empty point list, not a
        // missing primitive.
        primitives.push_back({Primitive::Loop, {points, points + count}, color});
    }
    void DrawTriangleFan(const Vector2* points, unsigned count, const Color& color) override
    {
        primitives.push_back({Primitive::Fan, {points, points + count}, color});
    }

    int begins = 0;
    std::vector<Primitive> primitives;
};

// SetRenderer is static, so it is shared by every Box2DDebugDraw; TearDown clears it so no later
// test draws into this fixture's renderer after it is gone.
class DebugDrawTest : public ::testing::Test
{
protected:
    void SetUp() override { Box2DDebugDraw::SetRenderer(&renderer); }
    void TearDown() override { Box2DDebugDraw::SetRenderer(nullptr); }

    CRecordingRenderer renderer;
    Box2DDebugDraw draw;
};
} // namespace

TEST_F(DebugDrawTest, SolidShapesAreFilledAtHalfColourThenOutlined)
{
    const b2Vec2 square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The colour (1, 0.5, 0.2) gives a fan at half each channel, r 0.5 and g 0.25 with alpha 0.5,
    // followed by a loop outline at full red 1.
    draw.DrawSolidPolygon(square, 4, b2Color(1.0f, 0.5f, 0.2f));
    ASSERT_EQ(renderer.primitives.size(), 2u);
    EXPECT_EQ(renderer.primitives[0].kind, Primitive::Fan);
    EXPECT_EQ(renderer.primitives[0].points.size(), 4u);
    EXPECT_FLOAT_EQ(renderer.primitives[0].color.r, 0.5f);
    EXPECT_FLOAT_EQ(renderer.primitives[0].color.g, 0.25f);
    EXPECT_FLOAT_EQ(renderer.primitives[0].color.a, 0.5f);
    EXPECT_EQ(renderer.primitives[1].kind, Primitive::Loop);
    EXPECT_FLOAT_EQ(renderer.primitives[1].color.r, 1.0f);

    renderer.primitives.clear();
    // Expected: a 32-point fan on the circle of radius 0.5 around (2, 3), a loop outline, and an
    // axis line whose end is (2, 3) + 0.5 * (0, 1) = (2, 3.5).
    draw.DrawSolidCircle(b2Vec2(2, 3), 0.5f, b2Vec2(0, 1), b2Color(1, 1, 1));
    ASSERT_EQ(renderer.primitives.size(), 3u);
    EXPECT_EQ(renderer.primitives[0].kind, Primitive::Fan);
    EXPECT_EQ(renderer.primitives[0].points.size(), 32u);
    for (const Vector2& p : renderer.primitives[0].points)
        EXPECT_NEAR(p.Distance(Vector2(2, 3)), 0.5f, 1e-5f);
    EXPECT_EQ(renderer.primitives[1].kind, Primitive::Loop);
    EXPECT_EQ(renderer.primitives[2].kind, Primitive::Line);
    EXPECT_EQ(renderer.primitives[2].points[1], Vector2(2, 3.5f)) << "centre to centre + radius * axis";
}

TEST_F(DebugDrawTest, TransformAxesAreRedAndGreen)
{
    // A quarter turn at (1, 1): the red x axis now points up, ending at (1, 1.4), and the green y
    // axis points left, ending at (0.6, 1), so each axis is drawn 0.4 long.
    b2Transform xf(b2Vec2(1, 1), b2Rot(0.5f * b2_pi));
    draw.DrawTransform(xf);
    ASSERT_EQ(renderer.primitives.size(), 2u);
    EXPECT_TRUE(renderer.primitives[0].points[1].Equals(Vector2(1, 1.4f)));
    EXPECT_EQ(renderer.primitives[0].color.r, 1.0f);
    EXPECT_EQ(renderer.primitives[0].color.g, 0.0f);
    EXPECT_TRUE(renderer.primitives[1].points[1].Equals(Vector2(0.6f, 1)));
    EXPECT_EQ(renderer.primitives[1].color.g, 1.0f);
}

// A whole world through Box2D's own debug walk: shapes, joints, boxes and centres all arrive.
TEST_F(DebugDrawTest, WorldDrawsEveryLayer)
{
    b2World world(b2Vec2(0, -10));
    // Turns on every layer the test counts: shapes, joints, bounding boxes and centres of mass.
    draw.SetFlags(b2Draw::e_shapeBit | b2Draw::e_jointBit | b2Draw::e_aabbBit | b2Draw::e_centerOfMassBit);
    world.SetDebugDraw(&draw);
    b2Body* box = MakeBox(world, b2_dynamicBody, b2Vec2(0, 0), 0.5f, 0.5f);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    b2Body* disc = MakeBody(world, b2_dynamicBody, b2Vec2(3, 0), circle);
    b2DistanceJointDef joint;
    joint.Initialize(box, disc, box->GetPosition(), disc->GetPosition());
    world.CreateJoint(&joint);

    world.DebugDraw();
    int fans = 0, loops = 0, lines = 0;
    for (const Primitive& p : renderer.primitives)
        (p.kind == Primitive::Fan ? fans : p.kind == Primitive::Loop ? loops : lines)++;
    EXPECT_EQ(fans, 2) << "the box and the disc";
    // GE rather than EQ, because Box2D's walk may add primitives beyond the ones named.
    EXPECT_GE(loops, 4) << "two outlines and two bounding boxes";
    EXPECT_GE(lines, 5) << "the disc's axis, the joint and two centres of mass";

    // Without a renderer nothing is drawn and nothing breaks.
    Box2DDebugDraw::SetRenderer(nullptr);
    // Clears the record so that any primitive found afterwards can only come from the draw with no
    // renderer.
    renderer.primitives.clear();
    world.DebugDraw();
    EXPECT_TRUE(renderer.primitives.empty());
}

// The physics world's debug view: one begin, a zero step (contacts refreshed, nothing moves), the drawing.
TEST_F(DebugDrawTest, PhysicsWorldDrawsWithoutMovingAnything)
{
    // Initialize must run before GetWorld is used to add the box; Release at the end balances
    // CreateObject.
    auto* physics = CObject::CreateObject<CPhysicsWorld2D>();
    physics->Initialize();
    b2Body* box = MakeBox(*physics->GetWorld(), b2_dynamicBody, b2Vec2(0, 3), 0.5f, 0.5f);
    // The box starts at (0, 3) under the default world settings; the unchanged position and zero
    // velocity afterwards show that DebugDraw's step does not advance the simulation.
    physics->DebugDraw();
    EXPECT_EQ(renderer.begins, 1);
    EXPECT_FALSE(renderer.primitives.empty());
    EXPECT_EQ(box->GetPosition(), b2Vec2(0, 3));
    EXPECT_EQ(box->GetLinearVelocity(), b2Vec2(0, 0));
    physics->Release();
}
