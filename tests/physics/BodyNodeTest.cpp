// Body nodes: when the body exists, what is kept for it while it does not, and autodestruction.
#include "PhysicsTestSupport.h"

#include "physics/PhysicsShape2DConvex.h"
#include "reflection/Enum.h"
#include "reflection/RTTISystem.h"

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
    // Records each body the game is told about, and whether that body was already marked to
    // destroy when the hook ran.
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
    // A node with no shapes gets no body when added. Any later property change makes one with no
    // fixtures, with the new damping applied.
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
    // Settings are stored on the node while there is no body. The unknown type 7 falls back to
    // dynamic and overrides the kinematic set just before.
    node->SetBodyType(PBT_Kinematic);
    node->SetBodyType(EPhysBodyType(7)); // unknown: dynamic, logged
    EXPECT_EQ(node->m_BodyType, PBT_Dynamic);
    EXPECT_EQ(node->GetMass(), 0.0f) << "reads without a body give neutral values";
    Add({node});
    ASSERT_NE(node->GetBody(), nullptr);
    EXPECT_EQ(node->GetBody()->GetLinearVelocity(), b2Vec2(3, 4));
    EXPECT_EQ(node->GetBody()->GetAngularVelocity(), 2.0f);
    EXPECT_EQ(node->GetBody()->GetGravityScale(), 0.5f);
    // Once the body exists, the stored velocities and gravity scale are applied, and the mass
    // comes from the circle's fixture.
    EXPECT_GT(node->GetMass(), 0.0f);
}

TEST_F(BodyNodeTest, SleepingBodyLeavesItsTransformUntilWoken)
{
    CPhysicsBody2DNode* floor = MakeBody("Floor", {0, 0}, PBT_Static, {BoxShape({20, 1})});
    CPhysicsShape2D* shape = BoxShape({1, 1});
    // With no restitution the box stops bouncing and can fall asleep within the 200 ticks.
    shape->m_Restitution = 0.0f;
    CPhysicsBody2DNode* box = MakeBody("Box", {0, 1.1f}, PBT_Dynamic, {shape});
    Add({floor, box});
    Ticks(200);
    ASSERT_FALSE(box->GetBody()->IsAwake());
    // Moved by hand while asleep: the node keeps what it was given until the body wakes.
    box->GetTransform()->SetPosition(Vector3(7, 7, 0));
    Tick();
    EXPECT_EQ(PositionOf(box), Vector2(7, 7));
    // A small impulse wakes the body, and its position near x = 0 overwrites the hand-set 7 on the
    // next tick.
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
    // The kill height is -5. At exactly -5 the body survives, so only positions strictly below it
    // destroy.
    const Case cases[] = {
        {"exactly at the kill height survives", -5.0f, false, true},
        {"below it, a body under the root goes itself", -5.5f, false, false},
        {"below it, a body under its own holder takes the holder along", -5.5f, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The old game is released before the new one is made, and a new physics world is created,
        // so no hook or body carries over from the previous case.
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
        // A body under a holder is not marked itself; the holder is, and the body goes with it.
        EXPECT_EQ(body->IsMarkedToDestroy(), !c.survives && !c.underHolder);
        if (holder)
        {
            EXPECT_EQ(holder->IsMarkedToDestroy(), !c.survives);
        }
        // Marked objects are freed here, so the body count shows whether the body's Box2D body
        // went: ground plus body is 2, ground alone is 1.
        CObject::ReleaseDestroyedObjects();
        EXPECT_EQ(m_Physics->GetWorld()->GetBodyCount(), c.survives ? 2 : 1);
    }
}

// Editing a convex shape's size reaches the live fixture: the body is made again around it.
TEST_F(BodyNodeTest, ResizedConvexShapeRebuildsItsBody)
{
    auto* shape = CObject::CreateObject<CPhysicsShape2DConvex>();
    // A right triangle with legs of 1; after Resize the fixture's bounding box reaches about (2,
    // 2), which shows the new size got into the live body.
    shape->m_Vertices = {{0, 0}, {1, 0}, {0, 1}};
    CPhysicsBody2DNode* body = MakeBody("Wedge", {0, 0}, PBT_Static, {shape});
    Add({body});
    shape->Resize(1.0f);
    EXPECT_TRUE(shape->IsModified());
    ASSERT_NE(body->GetBody(), nullptr);
    b2AABB box = body->GetShapeFixture(0)->GetAABB(0);
    EXPECT_NEAR(box.upperBound.x, 2.0f, 0.02f);
    EXPECT_NEAR(box.upperBound.y, 2.0f, 0.02f);
}

// Scene files name classes, properties and enumerators: these are the data format.
TEST_F(BodyNodeTest, ReflectedNamesAreTheOnesScenesUse)
{
    struct Case
    {
        CClass* cls;
        const char* base;
        // Only the class's own properties are listed, not inherited ones; the order matters
        // because it is compared as a whole.
        std::vector<std::string> properties; // local ones, in registration order
    };
    const Case cases[] = {
        {CPhysicsWorld2D::GetStaticClass(), "CPhysicsWorld", {"Gravity", "AABBMin", "AABBMax"}},
        {CPhysicsBody2DNode::GetStaticClass(), "CNode",
         {"BodyType", "AllowSleeping", "LinearDamping", "AngularDamping", "FixedRotation", "GravityScaler",
          "OneSideCollision", "Autodestroy", "Shapes"}},
        {CPhysicsShape2DBox::GetStaticClass(), "CPhysicsShape2D", {"Size", "Rotation"}},
        {CPhysicsShape2DCircle::GetStaticClass(), "CPhysicsShape2D", {"Radius"}},
        {CPhysicsShape2DConvex::GetStaticClass(), "CPhysicsShape2D", {"Vertices"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cls->GetName().c_str());
        EXPECT_EQ(std::string(c.cls->GetBase()->GetName().c_str()), c.base);
        // Looking the class up by its own name must give the same class, as a scene file would.
        EXPECT_EQ(GRTTI->FindClassByString(c.cls->GetName().c_str()), c.cls);
        std::vector<std::string> names;
        for (IProperty* property : c.cls->GetLocalProperties())
            names.push_back(property->GetName().c_str());
        EXPECT_EQ(names, c.properties);
    }
    IProperty* shapes = CPhysicsBody2DNode::GetStaticClass()->FindProperty(CName("Shapes"));
    // The flags must be exactly these two, with no others set.
    EXPECT_EQ(shapes->GetFlags(), IProperty::PF_Editable | IProperty::PF_Inlined);
    int value = -1;
    CEnum* types = GRTTI->FindEnum(CName("EPhysBodyType"));
    ASSERT_NE(types, nullptr);
    EXPECT_TRUE(types->FindValue(CName("PBT_Kinematic"), value));
    // PBT_Kinematic has the value 2, the body type that MoveTo sets on bodies in the action tests.
    EXPECT_EQ(value, 2);
    EXPECT_EQ(CPhysicsWorld::GetStaticClass()->GetCategory(), CName("Physics"));
    EXPECT_EQ(CPhysicsBody2DNode::GetStaticClass()->GetCategory(), CName("Physics 2D"));
}
