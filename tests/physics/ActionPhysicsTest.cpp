// The action language's physics calls reach the body nodes once the physics layer installs them.
#include "PhysicsTestSupport.h"

#include "physics/ActionPhysics.h"

#include <gtest/gtest.h>

namespace
{
class ActionPhysicsTest : public PhysicsSceneTest
{
protected:
    // SetUp installs the physics actions after the scene is ready, and TearDown removes them
    // before tearing the scene down, in reverse order.
    void SetUp() override
    {
        PhysicsSceneTest::SetUp();
        InstallPhysicsActions();
    }
    void TearDown() override
    {
        RemovePhysicsActions();
        PhysicsSceneTest::TearDown();
    }
};
} // namespace

TEST_F(ActionPhysicsTest, CallsReachTheBodyNode)
{
    CPhysicsBody2DNode* node = MakeBody("Thrown", {0, 0}, PBT_Dynamic, {CircleShape(0.5f)});
    IActionPhysics& physics = ActionPhysics();
    // Velocity set before the body exists is kept and applied when it is made.
    EXPECT_TRUE(physics.IsBody(node));
    EXPECT_FALSE(physics.HasBody(node));
    physics.SetLinearVelocity(node, Vector2(3, 4));
    Add({node});
    ASSERT_TRUE(physics.HasBody(node));
    EXPECT_EQ(node->GetBody()->GetLinearVelocity(), b2Vec2(3, 4));

    physics.SetAngularVelocity(node, 1.5f);
    EXPECT_FLOAT_EQ(node->GetBody()->GetAngularVelocity(), 1.5f);

    physics.SetBodyType(node, PBT_Kinematic);
    EXPECT_EQ(node->GetBody()->GetType(), b2_kinematicBody);
    physics.SetBodyType(node, 9); // unknown: ignored with a log line
    EXPECT_EQ(node->GetBody()->GetType(), b2_kinematicBody);

    physics.SetBodyPosition(node, Vector3(2, 5, 0));
    EXPECT_NEAR(node->GetBody()->GetPosition().x, 2.0f, 1e-5f);
    EXPECT_NEAR(node->GetBody()->GetPosition().y, 5.0f, 1e-5f);
    physics.SetBodyRotation(node, 90.0f);
    // The rotation is given in degrees; 90 degrees becomes pi/2, about 1.5708 rad, on the Box2D
    // body.
    EXPECT_NEAR(node->GetBody()->GetAngle(), 1.5707964f, 1e-4f);

    physics.DestroyBody(node);
    EXPECT_FALSE(physics.HasBody(node));
}

TEST_F(ActionPhysicsTest, OtherNodesAreLeftAlone)
{
    CNode* plain = MakeNode<CNode>("Plain");
    IActionPhysics& physics = ActionPhysics();
    // Null and non-body nodes are answered with false, and the setters below return without
    // effect.
    EXPECT_FALSE(physics.IsBody(plain));
    EXPECT_FALSE(physics.IsBody(nullptr));
    physics.SetLinearVelocity(plain, Vector2(1, 1));
    physics.SetBodyType(nullptr, 0);
    physics.DestroyBody(nullptr);
    plain->Destroy();
}
