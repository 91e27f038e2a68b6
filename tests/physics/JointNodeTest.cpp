// Joint nodes: made whatever the order in which bodies and joints join the world, refused for bad
// bodies, and each kind set up from its properties.
#include "PhysicsTestSupport.h"

#include "physics/PhysicsDistanceJoint2DNode.h"
#include "physics/PhysicsMouseJoint2DNode.h"
#include "physics/PhysicsPrismaticJoint2DNode.h"
#include "physics/PhysicsRevoluteJoint2DNode.h"
#include "physics/PhysicsRopeJoint2DNode.h"
#include "reflection/XMLSerialization.h"

#include <rapidxml/rapidxml.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Each MakePair call overwrites a, b and joint, so the tests that loop over cases rebuild them
// after each TearDown/SetUp pair.
class JointNodeTest : public PhysicsSceneTest
{
public:
    // Two dynamic discs 3 apart and a distance joint between them, none in the world yet.
    void MakePair()
    {
        // Centres 3 apart: this is the length the joint keeps when its Length property is 0.
        a = MakeBody("A", {0, 5}, PBT_Dynamic, {CircleShape(0.25f)});
        b = MakeBody("B", {3, 5}, PBT_Dynamic, {CircleShape(0.25f)});
        joint = MakeNode<CPhysicsDistanceJoint2DNode>("Strand");
        joint->m_Body1 = a;
        joint->m_Body2 = b;
    }

    CPhysicsBody2DNode* a = nullptr;
    CPhysicsBody2DNode* b = nullptr;
    CPhysicsDistanceJoint2DNode* joint = nullptr;
};

// Reads the Box2D bodies, not the node transforms, so both nodes must already have a Box2D body.
float Distance(CPhysicsBody2DNode* x, CPhysicsBody2DNode* y)
{
    return Physics::ToVector2(x->GetBody()->GetPosition()).Distance(Physics::ToVector2(y->GetBody()->GetPosition()));
}
} // namespace

TEST_F(JointNodeTest, JointIsMadeWhateverTheOrderBodiesAndJointJoinTheWorld)
{
    struct Case
    {
        const char* what;
        std::function<void(JointNodeTest*)> join;
    };
    // Each case only decides the order and batching in which the three nodes reach the world; the
    // checks after it are shared.
    const Case cases[] = {
        {"joint before its bodies in one batch", [](JointNodeTest* t) { t->Add({t->joint, t->a, t->b}); }},
        {"bodies before the joint in one batch", [](JointNodeTest* t) { t->Add({t->a, t->b, t->joint}); }},
        {"joint a batch before its bodies",
         [](JointNodeTest* t) {
             t->Add({t->joint});
             // With its bodies not yet in the world, the joint has no Box2D joint; it must be made
             // later when they arrive.
             EXPECT_FALSE(t->joint->IsValid());
             t->Add({t->a, t->b});
         }},
        {"bodies a batch before the joint",
         [](JointNodeTest* t) {
             t->Add({t->a, t->b});
             t->Add({t->joint});
         }},
        {"one body before the joint, the other after",
         [](JointNodeTest* t) {
             t->Add({t->b});
             t->Add({t->joint});
             t->Add({t->a});
         }},
        {"joint as the first child of its first body",
         [](JointNodeTest* t) {
             // Here the joint reaches the world only as a child of a, never through Add itself.
             t->a->AddChild(t->joint);
             t->Add({t->a, t->b});
         }},
        {"joint added during a tick by the game",
         [](JointNodeTest* t) {
             t->Add({t->a, t->b});
             // Added to the root directly rather than through Add, so the following Tick is what
             // brings the joint in.
             GWorld->AddNodeToRoot(t->joint);
             t->Tick();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // TearDown then SetUp gives each case a new game and physics world inside one test; the
        // fixture's own TearDown still runs once at the end.
        TearDown();
        SetUp();
        MakePair();
        c.join(this);
        ASSERT_TRUE(joint->IsValid());
        // A count of 1 shows that no joining order creates the joint twice, even when both bodies
        // and the joint arrive separately.
        EXPECT_EQ(m_Physics->GetWorld()->GetJointCount(), 1) << "made once";
        EXPECT_EQ(a->GetJoints(), std::vector<CPhysicsJoint2DNode*>{joint});
        EXPECT_EQ(b->GetJoints(), std::vector<CPhysicsJoint2DNode*>{joint});
        EXPECT_NEAR(joint->GetLength(), 3.0f, 1e-5f) << "\"Length\" 0 keeps the anchors' distance";
        Ticks(60);
        // No frequency is set, so the strand acts as a rod: the 3-unit gap holds to within 0.01
        // over 60 falling ticks.
        EXPECT_NEAR(Distance(a, b), 3.0f, 0.01f) << "a rigid rod while falling";
    }
}

// Scene data names the classes and properties: a tree written as XML and read back joins the world
// with its joint, the joint listed before the bodies it references.
TEST_F(JointNodeTest, SavedTreeLoadsWithItsJoint)
{
    MakePair();
    CNode* holder = MakeNode<CNode>("Holder");
    // Child order matters: the joint is child 0, a is 1 and b is 2, which the checks after loading
    // rely on, with the joint before the bodies it references.
    holder->AddChild(joint);
    holder->AddChild(a);
    holder->AddChild(b);
    joint->m_FrequencyHz = 4.5f;
    joint->m_DampingRatio = 0.04f;
    joint->m_Length = 2.0f;
    // A non-default mask is written to the XML, yet the loaded fixture is expected to report
    // 0xFFFF.
    a->m_Shapes[0]->m_FilterMask = 3;

    rapidxml::xml_document<char> document;
    ObjectToXML(holder, document);
    std::string text = XMLToString(document);
    // The fixture pointers a, b and joint are not used after this; only the text carries the tree
    // on.
    holder->Release();
    for (const char* name : {"CPhysicsDistanceJoint2DNode", "CPhysicsBody2DNode", "CPhysicsShape2DCircle", "Body1",
                             "FrequencyHz", "Shapes", "FilterMask", "BodyType"})
        EXPECT_NE(text.find(name), std::string::npos) << name;

    auto* loaded = Cast<CNode>(ObjectFromXML(text, CNode::GetStaticClass(), "test"));
    ASSERT_NE(loaded, nullptr);
    Add({loaded});
    auto* loadedJoint = Cast<CPhysicsDistanceJoint2DNode>(loaded->GetChild(0));
    ASSERT_NE(loadedJoint, nullptr);
    ASSERT_TRUE(loadedJoint->IsValid());
    // The loaded joint's body references resolve to the loaded siblings, not to the released
    // originals.
    EXPECT_EQ(loadedJoint->m_Body1, loaded->GetChild(1));
    EXPECT_EQ(loadedJoint->m_Body2, loaded->GetChild(2));
    EXPECT_FLOAT_EQ(loadedJoint->GetLength(), 2.0f);
    // A positive stiffness comes from the saved FrequencyHz of 4.5.
    EXPECT_GT(static_cast<b2DistanceJoint*>(loadedJoint->GetJoint())->GetStiffness(), 0.0f);
    EXPECT_EQ(loadedJoint->m_Body1->GetShapeFixture(0)->GetFilterData().maskBits, 0xFFFF)
        << "no tables installed: the default mask";
}

TEST_F(JointNodeTest, EmptyFirstBodyMeansTheGround)
{
    MakePair();
    // A null first body is replaced by the physics world's ground body when the joint is made.
    joint->m_Body1 = nullptr;
    Add({b, joint});
    ASSERT_TRUE(joint->IsValid());
    EXPECT_EQ(joint->m_Body1, m_Physics->GetGround());
    EXPECT_EQ(joint->GetJoint()->GetBodyA(), m_Physics->GetGround()->GetBody());
    EXPECT_FALSE(m_Physics->GetGround()->HasRegisteredJoint()) << "the ground does not list it";
    Ticks(60);
    EXPECT_NEAR(Physics::ToVector2(b->GetBody()->GetPosition()).Length(), joint->GetLength(), 0.01f)
        << "hangs from the origin";
    // a was never added to the world, so the test releases it itself.
    a->Release();
}

// Bad joints are refused before Box2D sees them (it asserts on a body joined to itself).
TEST_F(JointNodeTest, JointsWithoutTwoDistinctBodiesAreNotMade)
{
    struct Case
    {
        const char* what;
        std::function<void(JointNodeTest*)> setUp;
        // When log is null, the case expects no log lines at all, not just a missing message.
        const char* log; // null: quietly not made
    };
    const Case cases[] = {
        {"the same body twice", [](JointNodeTest* t) { t->joint->m_Body2 = t->a; }, "to itself"},
        {"both bodies empty: the ground twice",
         [](JointNodeTest* t) { t->joint->m_Body1 = t->joint->m_Body2 = nullptr; }, "to itself"},
        {"a body without shapes has no Box2D body",
         [](JointNodeTest* t) {
             // Releasing the only shape and clearing the list leaves b with nothing to build a
             // Box2D body from.
             t->b->m_Shapes[0]->Release();
             t->b->m_Shapes.clear();
         },
         nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        MakePair();
        c.setUp(this);
        // Made before Add, so it captures whatever Add and the following Tick log.
        CLogCapture log;
        Add({a, b, joint});
        // The extra Tick gives any deferred creation a chance to run; the joint must still not
        // exist afterwards.
        Tick();
        EXPECT_FALSE(joint->IsValid());
        EXPECT_EQ(m_Physics->GetWorld()->GetJointCount(), 0);
        if (c.log)
        {
            EXPECT_TRUE(log.Contains(c.log));
        }
        else
            EXPECT_TRUE(log.Lines().empty());
    }
}

TEST_F(JointNodeTest, BodyRebuildAndReleaseLeaveTheJointSafe)
{
    MakePair();
    Add({a, b, joint});
    ASSERT_TRUE(joint->IsValid());

    // Any property change rebuilds the body, which takes the joint's Box2D joint with it.
    ASSERT_TRUE(a->SetProperty("LinearDamping", "0.5"));
    EXPECT_NE(a->GetBody(), nullptr);
    EXPECT_FALSE(joint->IsValid());
    // A property change of the joint makes it again.
    ASSERT_TRUE(joint->SetProperty("Length", "2"));
    ASSERT_TRUE(joint->IsValid());
    EXPECT_FLOAT_EQ(joint->GetLength(), 2.0f);

    // A released body clears the joint's reference; the joint then stays without a Box2D joint.
    b->Destroy();
    Tick();
    EXPECT_EQ(joint->m_Body2, nullptr);
    EXPECT_FALSE(joint->IsValid());
    // An explicit CreateJoint with a null second body leaves the joint invalid instead of making
    // one.
    joint->CreateJoint();
    EXPECT_FALSE(joint->IsValid());

    // A released joint takes itself off its remaining body.
    joint->Destroy();
    Tick();
    EXPECT_FALSE(a->HasRegisteredJoint());
}

TEST_F(JointNodeTest, LiveSettersOfTheDistanceJoint)
{
    MakePair();
    CLogCapture log;
    // Before Add there is no Box2D joint, so the setter only logs.
    joint->SetFrequency(2.0f);
    EXPECT_TRUE(log.Contains("has no joint")) << "the live setters need the joint";
    Add({a, b, joint});
    joint->SetFrequency(2.0f);
    joint->SetDampingRatio(0.5f);
    joint->SetLength(2.5f);
    auto* live = static_cast<b2DistanceJoint*>(joint->GetJoint());
    EXPECT_GT(live->GetStiffness(), 0.0f);
    EXPECT_FLOAT_EQ(joint->GetLength(), 2.5f);
    // The live setters change only the Box2D joint; the node's properties keep their values, 0
    // here.
    EXPECT_EQ(joint->m_FrequencyHz, 0.0f) << "the properties stay";
    EXPECT_EQ(joint->m_Length, 0.0f);

    joint->SetAllowShrink(true);
    // The physics world tracks shrinking joints by their live Box2D joint pointer.
    EXPECT_TRUE(m_Physics->IsShrinkingJoint(live));
    joint->SetAllowShrink(false);
    EXPECT_FALSE(m_Physics->IsShrinkingJoint(live));
}

// Two discs 3 apart joined by a soft strand of rest length 4 (so compressed from the start), no gravity.
TEST_F(JointNodeTest, ShrinkingStrandDoesNotPushButPulls)
{
    // This is overwritten by each case's SetUp, which is why the setting is repeated inside the
    // loop.
    m_Physics->SetProperty("Gravity.Y", "0");
    struct Case
    {
        const char* what;
        bool allowShrink;
        float startX; // of B; A is at 0
        float minDistance, maxDistance; // over 120 ticks
    };
    const Case cases[] = {
        {"stock spring pushes the compressed pair apart", false, 3.0f, 3.0f, 4.3f},
        {"shrinking spring leaves the compressed pair alone", true, 3.0f, 3.0f, 3.0f},
        {"shrinking spring pulls a stretched pair back", true, 5.0f, 0.0f, 5.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        m_Physics->SetProperty("Gravity.Y", "0");
        MakePair();
        // Set before Add, so B's Box2D body is created at the case's start distance from A at 0.
        b->GetTransform()->SetPosition(Vector3(c.startX, 5, 0));
        joint->m_FrequencyHz = 1.0f;
        joint->m_DampingRatio = 0.0f;
        // A rest length of 4 means a start at 3 is compressed and a start at 5 is stretched.
        joint->m_Length = 4.0f;
        joint->SetAllowShrink(c.allowShrink);
        Add({a, b, joint});
        // Starting values outside any reachable distance, so the first tick replaces both.
        float lowest = 100.0f, highest = 0.0f;
        for (int i = 0; i < 120; ++i)
        {
            Tick();
            lowest = std::min(lowest, Distance(a, b));
            highest = std::max(highest, Distance(a, b));
        }
        // Equal bounds mean nothing may move: the gap must stay at 3 within 1e-4 for all 120
        // ticks.
        if (c.minDistance == c.maxDistance)
        {
            EXPECT_NEAR(lowest, c.minDistance, 1e-4f);
            EXPECT_NEAR(highest, c.maxDistance, 1e-4f);
        }
        else if (c.minDistance == 0.0f)
        {
            EXPECT_LT(lowest, 4.0f) << "pulled in past its rest length";
            EXPECT_LE(highest, c.maxDistance + 1e-3f);
        }
        else
            EXPECT_GT(highest, c.maxDistance);
    }
}

TEST_F(JointNodeTest, EachKindIsSetUpFromItsProperties)
{
    a = MakeBody("A", {0, 0}, PBT_Static, {BoxShape({1, 1})});
    b = MakeBody("B", {2, 0}, PBT_Dynamic, {BoxShape({1, 1})});

    auto* revolute = MakeNode<CPhysicsRevoluteJoint2DNode>("Hinge");
    revolute->m_Body1 = a;
    revolute->m_Body2 = b;
    revolute->m_Offset1 = Vector2(1, 0);
    // This offset is expected to be reset to (0, 0), because the second offset is not used.
    revolute->m_Offset2 = Vector2(7, 7);
    revolute->m_EnableLimit = true;
    revolute->m_LowerAngle = 30;
    // Reversed limits are expected to come out as a lower limit of -30 and an upper limit of 30
    // degrees, with a log line.
    revolute->m_UpperAngle = -30; // reversed: swapped, logged

    auto* prismatic = MakeNode<CPhysicsPrismaticJoint2DNode>("Slider");
    prismatic->m_Body1 = a;
    prismatic->m_Body2 = b;
    // The axis (3, 4) has length 5, so normalising it in place gives (0.6, 0.8).
    prismatic->m_MoveAxis = Vector2(3, 4);

    auto* rope = MakeNode<CPhysicsRopeJoint2DNode>("Rope");
    rope->m_Body1 = a;
    rope->m_Body2 = b;
    rope->m_MaxLength = 2.5f;

    auto* mouse = MakeNode<CPhysicsMouseJoint2DNode>("Drag");
    // With no first body, the mouse joint is expected to use the ground.
    mouse->m_Body2 = b;
    mouse->m_Target = Vector2(2, 1);
    // Expected to be clamped to 0 and logged before Box2D sees it.
    mouse->m_MaxForce = -5; // Box2D asserts on a negative force

    CLogCapture log;
    Add({a, b, revolute, prismatic, rope, mouse});
    ASSERT_TRUE(revolute->IsValid() && prismatic->IsValid() && rope->IsValid() && mouse->IsValid());

    EXPECT_EQ(revolute->m_Offset2, Vector2(0, 0)) << "the second offset plays no part";
    auto* hinge = static_cast<b2RevoluteJoint*>(revolute->GetJoint());
    EXPECT_NEAR(hinge->GetLowerLimit(), -30 * Physics::DegToRad, 1e-6f);
    EXPECT_NEAR(hinge->GetUpperLimit(), 30 * Physics::DegToRad, 1e-6f);
    // World point A is a's position (0, 0) plus offset (1, 0).
    EXPECT_TRUE(revolute->GetWorldPointA().Equals(Vector2(1, 0)));
    EXPECT_TRUE(log.Contains("are swapped"));

    EXPECT_NEAR(prismatic->m_MoveAxis.Length(), 1.0f, 1e-6f) << "normalised in place";
    auto* slider = static_cast<b2PrismaticJoint*>(prismatic->GetJoint());
    EXPECT_EQ(Physics::ToB2(prismatic->m_Offset1), slider->GetLocalAnchorA());
    EXPECT_EQ(Physics::ToB2(prismatic->m_Offset2), slider->GetLocalAnchorB());
    // Offset1 (2, 0) is b's position (2, 0) seen from static a at the origin.
    EXPECT_TRUE(prismatic->m_Offset1.Equals(Vector2(2, 0))) << "the static first body: anchored on the second";

    auto* ropeJoint = static_cast<b2DistanceJoint*>(rope->GetJoint());
    EXPECT_FLOAT_EQ(ropeJoint->GetMaxLength(), 2.5f);
    // A minimum near 0 and zero stiffness: the rope limits only the maximum distance.
    EXPECT_LT(ropeJoint->GetMinLength(), 0.01f);
    EXPECT_EQ(ropeJoint->GetStiffness(), 0.0f);

    EXPECT_EQ(mouse->m_Body1, m_Physics->GetGround());
    EXPECT_EQ(static_cast<b2MouseJoint*>(mouse->GetJoint())->GetMaxForce(), 0.0f);
    EXPECT_TRUE(log.Contains("negative force"));
    mouse->SetTarget(Vector2(3, 3));
    EXPECT_EQ(mouse->GetTarget(), Vector2(3, 3));
}

TEST_F(JointNodeTest, RopeListsCollideConnectedTwice)
{
    int count = 0;
    // Each comparison adds 1 or 0, counting how many listed properties share the name.
    for (IProperty* property : CPhysicsRopeJoint2DNode::GetStaticClass()->GetAllProperties())
        count += property->GetName() == CName("CollideConnected");
    EXPECT_EQ(count, 2);
}
