// Body nodes: when the body exists, what is kept for it while it does not, and autodestruction.
#include "PhysicsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class BodyNodeTest : public PhysicsSceneTest
{
};

// Records the game's autodestroy hook, and which nodes were still alive then.
class CHookGame : public CGame
{
public:
    void OnAutoDestroyPhysicsBody(CPhysicsBody2DNode* body) override
    {
        hooked.push_back(body);
        markedWhenHooked = body->IsMarkedToDestroy();
    }
    std::vector<CPhysicsBody2DNode*> hooked;
    bool markedWhenHooked = false;
};
} // namespace

TEST_F(BodyNodeTest, ShapelessNodeGetsItsBodyOnAPropertyChange)
{
    CPhysicsBody2DNode* node = MakeBody("Empty", {1, 2}, PBT_Dynamic, {});
    Add({node});
    EXPECT_EQ(node->GetBody(), nullptr);
    ASSERT_TRUE(node->SetProperty("LinearDamping", "0.25"));
    ASSERT_NE(node->GetBody(), nullptr);
    EXPECT_EQ(node->GetBody()->GetFixtureList(), nullptr);
    EXPECT_FLOAT_EQ(node->GetBody()->GetLinearDamping(), 0.25f);
}

TEST_F(BodyNodeTest, SettingsMadeBeforeTheBodyAreAppliedWhenItIsMade)
{
    CPhysicsBody2DNode* node = MakeBody("Thrown", {0, 0}, PBT_Dynamic, {CircleShape(0.5f)});
    node->SetLinearVelocity({3, 4});
    node->SetAngularVelocity(2);
    node->SetGravityScaler(0.5f);
    node->SetBodyType(PBT_Kinematic);
    node->SetBodyType(EPhysBodyType(7)); // unknown: dynamic, logged
    EXPECT_EQ(node->m_BodyType, PBT_Dynamic);
    EXPECT_EQ(node->GetMass(), 0.0f) << "reads without a body give neutral values";
    Add({node});
    ASSERT_NE(node->GetBody(), nullptr);
    EXPECT_EQ(node->GetBody()->GetLinearVelocity(), b2Vec2(3, 4));
    EXPECT_EQ(node->GetBody()->GetAngularVelocity(), 2.0f);
    EXPECT_EQ(node->GetBody()->GetGravityScale(), 0.5f);
    EXPECT_GT(node->GetMass(), 0.0f);
}

TEST_F(BodyNodeTest, SleepingBodyLeavesItsTransformUntilWoken)
{
    CPhysicsBody2DNode* floor = MakeBody("Floor", {0, 0}, PBT_Static, {BoxShape({20, 1})});
    CPhysicsShape2D* shape = BoxShape({1, 1});
    shape->m_Restitution = 0.0f;
    CPhysicsBody2DNode* box = MakeBody("Box", {0, 1.1f}, PBT_Dynamic, {shape});
    Add({floor, box});
    Ticks(200);
    ASSERT_FALSE(box->GetBody()->IsAwake());
    // Moved by hand while asleep: the node keeps what it was given until the body wakes.
    box->GetTransform()->SetPosition(Vector3(7, 7, 0));
    Tick();
    EXPECT_EQ(PositionOf(box), Vector2(7, 7));
    box->ApplyImpulseToCenter({0, 0.01f});
    Tick();
    EXPECT_NEAR(PositionOf(box).x, 0.0f, 1e-3f) << "awake again, the body's position wins";
}

TEST_F(BodyNodeTest, BodyBelowTheKillHeightDestroysItselfOrItsOwner)
{
    struct Case
    {
        const char* what;
        float y;
        bool underHolder;
        bool survives;
    };
    const Case cases[] = {
        {"exactly at the kill height survives", -5.0f, false, true},
        {"below it, a body under the root goes itself", -5.5f, false, false},
        {"below it, a body under its own holder takes the holder along", -5.5f, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Game.reset();
        auto* game = new CHookGame;
        m_Game.reset(game);
        m_Physics = Cast<CPhysicsWorld2D>(GWorld->CreatePhysicsWorld2D());
        m_Physics->m_KillHeight = -5.0f;
        CNode* holder = c.underHolder ? MakeNode<CNode>("Holder") : nullptr;
        // Kinematic without velocity: it stays exactly where it is put.
        CPhysicsBody2DNode* body = MakeBody("Falling", {0, c.y}, PBT_Kinematic, {CircleShape(0.5f)}, holder);
        body->m_Autodestroy = true;
        Add({holder ? holder : body});
        m_Game->OnTick(TestStep);
        EXPECT_EQ(game->hooked.size(), c.survives ? 0u : 1u);
        EXPECT_FALSE(game->markedWhenHooked) << "the hook runs before the destruction";
        EXPECT_EQ(body->IsMarkedToDestroy(), !c.survives && !c.underHolder);
        if (holder)
        {
            EXPECT_EQ(holder->IsMarkedToDestroy(), !c.survives);
        }
        CObject::ReleaseDestroyedObjects();
        EXPECT_EQ(m_Physics->GetWorld()->GetBodyCount(), c.survives ? 2 : 1);
    }
}
