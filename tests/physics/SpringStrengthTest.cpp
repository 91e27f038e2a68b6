// Springs keep the strength their frequency and damping ratio give them whatever happens to the bodies'
// types: Box2D computes stiffness from the masses only when asked, and the game switches web bodies
// between static, kinematic and dynamic all the time.
#include "PhysicsTestSupport.h"

#include "physics/PhysicsDistanceJoint2DNode.h"
#include "physics/PhysicsMouseJoint2DNode.h"

#include <box2d/b2_distance_joint.h>
#include <box2d/b2_mouse_joint.h>

#include <gtest/gtest.h>

namespace
{
class SpringStrengthTest : public PhysicsSceneTest
{
public:
    void SetUp() override
    {
        PhysicsSceneTest::SetUp();
        m_Physics->GetWorld()->SetGravity(b2Vec2(0.0f, 0.0f));
    }

    // A static anchor at (0, 5) and a disc of `type` 2 to its right, joined by a spring of rest length 2.
    void MakeStrand(EPhysBodyType type, float frequency)
    {
        anchor = MakeBody("Anchor", {0, 5}, PBT_Static, {CircleShape(0.1f)});
        disc = MakeBody("Disc", {2, 5}, type, {CircleShape(0.25f)});
        strand = MakeNode<CPhysicsDistanceJoint2DNode>("Strand");
        strand->m_Body1 = anchor;
        strand->m_Body2 = disc;
        strand->m_FrequencyHz = frequency;
        strand->m_DampingRatio = 0.7f;
        Add({anchor, disc, strand});
    }

    float Stretch() const
    {
        return Physics::ToVector2(disc->GetBody()->GetPosition()).Distance(Vector2(0, 5)) - 2.0f;
    }

    CPhysicsBody2DNode* anchor = nullptr;
    CPhysicsBody2DNode* disc = nullptr;
    CPhysicsDistanceJoint2DNode* strand = nullptr;
};
} // namespace

TEST_F(SpringStrengthTest, StrandMadeWhileItsBodyCouldNotMovePullsOnceTheBodyMoves)
{
    // Made while both ends were fixed, the joint got stiffness 0 from Box2D and never pulled.
    for (EPhysBodyType madeAs : {PBT_Static, PBT_Kinematic})
    {
        SCOPED_TRACE(madeAs == PBT_Static ? "made static" : "made kinematic");
        MakeStrand(madeAs, 2.0f);
        Tick();
        disc->SetBodyType(PBT_Dynamic);
        disc->SetPosition(Vector3(2.7f, 5.0f, 0.0f));
        Tick();
        EXPECT_GT(Stretch(), 0.5f) << "the pull starts from 0.7";
        Ticks(120);
        EXPECT_NEAR(Stretch(), 0.0f, 0.05f) << "back at rest within 2 s";
        for (CNode* node : {static_cast<CNode*>(strand), static_cast<CNode*>(disc), static_cast<CNode*>(anchor)})
            node->Destroy();
        Tick();
    }
}

TEST_F(SpringStrengthTest, StrengthFollowsFrequencyChangesAndBodyTypes)
{
    MakeStrand(PBT_Dynamic, 2.0f);
    auto* joint = static_cast<b2DistanceJoint*>(strand->GetJoint());
    ASSERT_NE(joint, nullptr);
    auto expected = [&](float frequency) {
        float stiffness = 0.0f, damping = 0.0f;
        b2LinearStiffness(stiffness, damping, frequency, 0.7f, joint->GetBodyA(), joint->GetBodyB());
        return stiffness;
    };
    const float atTwo = expected(2.0f);
    EXPECT_GT(atTwo, 0.0f);

    strand->SetFrequency(6.0f);
    Tick();
    EXPECT_FLOAT_EQ(joint->GetStiffness(), expected(6.0f)) << "the new frequency is not undone by the step";

    disc->SetBodyType(PBT_Static);
    Tick();
    EXPECT_EQ(joint->GetStiffness(), 0.0f) << "nothing to pull between two fixed bodies";
    disc->SetBodyType(PBT_Dynamic);
    Tick();
    EXPECT_FLOAT_EQ(joint->GetStiffness(), expected(6.0f));

    strand->SetFrequency(0.0f);
    Tick();
    EXPECT_FALSE(m_Physics->IsSpringJoint(joint)) << "a rod has no spring to keep";
}

TEST_F(SpringStrengthTest, MouseJointOnABodyMadeStaticDragsItOnceDynamic)
{
    disc = MakeBody("Disc", {0, 5}, PBT_Static, {CircleShape(0.25f)});
    auto* drag = MakeNode<CPhysicsMouseJoint2DNode>("Drag");
    drag->m_Body2 = disc;
    drag->m_Target = Vector2(0, 5);
    drag->m_FrequencyHz = 5.0f;
    drag->m_DampingRatio = 0.7f;
    Add({disc, drag});
    Tick();
    disc->SetBodyType(PBT_Dynamic);
    drag->SetTarget(Vector2(1, 5));
    Ticks(120);
    EXPECT_NEAR(Physics::ToVector2(disc->GetBody()->GetPosition()).x, 1.0f, 0.1f);
}
