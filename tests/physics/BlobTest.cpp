// The blob: a ring of hinged wedges whose node follows the ring's centre.
#include "PhysicsTestSupport.h"

#include "physics/PhysicsBlob2DNode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class BlobTest : public PhysicsSceneTest
{
protected:
    // The ring is built when the blob is added, so the body count and radius must be set before
    // Add.
    CPhysicsBlob2DNode* MakeBlob(Vector2 at, unsigned char bodies = 8, float radius = 0.3f)
    {
        auto* blob = MakeNode<CPhysicsBlob2DNode>("Blob");
        blob->CreateTransform()->SetPosition(Vector3(at.x, at.y, 0));
        blob->m_NumBodies = bodies;
        blob->m_Radius = radius;
        return blob;
    }

    // The centre of the bounding box of the ring bodies' positions.
    static Vector2 RingCentre(const CPhysicsBlob2DNode* blob)
    {
        // The bounds start at the far sentinels; with no ring bodies they cancel out and the
        // result is (0, 0).
        b2Vec2 lower(1e9f, 1e9f), upper(-1e9f, -1e9f);
        for (b2Body* body : blob->GetRingBodies())
        {
            lower = b2Min(lower, body->GetPosition());
            upper = b2Max(upper, body->GetPosition());
        }
        // This is the middle of the bounding box, not the mean of the positions, and the node is
        // expected to match it.
        return Physics::ToVector2(0.5f * (lower + upper));
    }
};
} // namespace

TEST_F(BlobTest, RingIsBuiltAroundTheNode)
{
    CPhysicsBlob2DNode* blob = MakeBlob({2, 3});
    Add({blob});
    ASSERT_EQ(blob->GetRingBodies().size(), 8u);
    ASSERT_EQ(blob->GetRingJoints().size(), 8u);
    // Joint k links bodies k - 1 and k; joint 0 closes the ring.
    EXPECT_EQ(blob->GetRingJoints()[0]->GetBodyA(), blob->GetRingBodies()[7]);
    EXPECT_EQ(blob->GetRingJoints()[0]->GetBodyB(), blob->GetRingBodies()[0]);
    for (size_t k = 1; k < 8; ++k)
    {
        EXPECT_EQ(blob->GetRingJoints()[k]->GetBodyA(), blob->GetRingBodies()[k - 1]);
        EXPECT_EQ(blob->GetRingJoints()[k]->GetBodyB(), blob->GetRingBodies()[k]);
    }
    // Wedges share a negative group: they never collide with each other.
    b2Fixture* wedge = blob->GetRingBodies()[3]->GetFixtureList();
    EXPECT_EQ(wedge->GetFilterData().groupIndex, CPhysicsBlob2DNode::WedgeGroup);
    EXPECT_EQ(wedge->GetFilterData().categoryBits, 0x0002);
}

TEST_F(BlobTest, NodeFollowsTheCentreOfItsRing)
{
    // Gravity is turned off, so any drift of the node comes from the blob itself and not from
    // falling.
    m_Physics->SetProperty("Gravity.Y", "0");
    CPhysicsBlob2DNode* blob = MakeBlob({2, 3});
    Add({blob});
    Ticks(60);
    EXPECT_TRUE(PositionOf(blob).Equals(Vector2(2, 3), 1e-3f)) << "at rest it keeps its centre";

    // Pushed, it moves as one and the node keeps to the middle of its bodies.
    blob->ApplyImpulse(Vector2(0.05f, 0), nullptr, 1);
    for (int i = 0; i < 60; ++i)
    {
        Tick();
        // The node must match the ring's centre on every tick, not only at the end; the ASSERT
        // stops at the first tick that differs.
        ASSERT_TRUE(PositionOf(blob).Equals(RingCentre(blob), 1e-5f)) << "tick " << i;
    }
    EXPECT_GT(PositionOf(blob).x, 2.2f);
    EXPECT_NEAR(blob->GetTransform()->GetPosition().z, 0.0f, 0.0f);

    blob->SetPosition(Vector3(-4, 1, 0));
    Tick();
    EXPECT_TRUE(PositionOf(blob).Equals(Vector2(-4, 1), 0.02f));
}

TEST_F(BlobTest, BentHingeMotorsPushBack)
{
    m_Physics->SetProperty("Gravity.Y", "0");
    CPhysicsBlob2DNode* blob = MakeBlob({0, 0});
    Add({blob});
    b2Body* wedge = blob->GetRingBodies()[2];
    // Turning wedge 2 by 0.4 rad bends its hinges. Each motor turns against the bend: -2 for a
    // positive angle and +2 otherwise, the check made one tick later.
    wedge->SetTransform(wedge->GetPosition(), 0.4f);
    Tick();
    int bent = 0;
    for (b2RevoluteJoint* joint : blob->GetRingJoints())
    {
        float angle = joint->GetJointAngle();
        EXPECT_EQ(joint->GetMotorSpeed(), angle > 0.0f ? -2.0f : 2.0f);
        bent += angle > 0.0f;
    }
    EXPECT_GT(bent, 0);
    Ticks(120);
    EXPECT_NEAR(blob->GetRingJoints()[3]->GetJointAngle(), 0.0f, 0.1f) << "back near its rest angle";
}

TEST_F(BlobTest, DegenerateRingsAreRefusedOrWidened)
{
    struct Case
    {
        const char* what;
        unsigned char bodies;
        float radius;
        size_t built;
        const char* log;
    };
    // Fewer than three bodies are raised to three with a log line. A zero radius builds no ring at
    // all. A negative radius still builds all eight bodies without a log line.
    const Case cases[] = {
        {"one body would hinge to itself", 1, 0.3f, 3, "cannot make a ring"},
        {"two wedges are a line", 2, 0.3f, 3, "cannot make a ring"},
        {"no bodies", 0, 0.3f, 3, "cannot make a ring"},
        {"zero radius", 8, 0.0f, 0, "without area"},
        {"negative radius", 8, -1.0f, 8, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The capture lives only for this case, so one case's log lines cannot satisfy the next.
        CLogCapture log;
        CPhysicsBlob2DNode* blob = MakeBlob({0, 0}, c.bodies, c.radius);
        Add({blob});
        EXPECT_EQ(blob->GetRingBodies().size(), c.built);
        if (c.log)
        {
            EXPECT_TRUE(log.Contains(c.log));
        }
        Ticks(2);
        blob->Destroy();
        Tick();
    }
    // Each case's blob is destroyed, so only the ground body may be left once all cases have run.
    EXPECT_EQ(m_Physics->GetWorld()->GetBodyCount(), 1) << "only the ground is left";
}
