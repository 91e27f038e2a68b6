// Leaving a level: web objects, their strands' joints and a copy in the air go in whatever order the
// tree releases them, and nothing left behind points at what went first.
#include "tests/game/WebTestScene.h"

#include "game/web/WebLink.h"
#include "physics/PhysicsBody2DNode.h"
#include "scene/World.h"

namespace
{
using WebTeardownTest = WebSceneTest;

// true: A (the end holding the joint) is released first.
class WebTeardownOrderTest : public WebSceneTest, public ::testing::WithParamInterface<bool>
{
};

void ReleaseQueued()
{
    GWorld->ReleaseDestroyedObjects();
}
} // namespace

// The controller goes first (a level whose objects sit deeper than it): the objects released later
// must find neither joints nor back links that pointed at released nodes.
TEST_P(WebTeardownOrderTest, LinkedObjectsLetGoOfEachOtherWhicheverGoesFirst)
{
    CGOWebObject* a = Food("A", "rowan", Vector2(0, 0));
    CGOWebObject* b = Food("B", "rowan", Vector2(1, 0));
    ASSERT_TRUE(CGOWebLink::LinkObjects(a, b, 0.0f));
    Start();
    Tick();
    ASSERT_NE(a->FindLinkTo(b)->GetJoint(), nullptr);

    m_Controller->Destroy();
    ReleaseQueued();
    m_Controller = nullptr;
    EXPECT_EQ(a->FindLinkTo(b)->GetJoint(), nullptr) << "the joint went with the controller";

    // One end released while the other is already marked, as in one release pass.
    CGOWebObject* first = GetParam() ? a : b;
    CGOWebObject* second = GetParam() ? b : a;
    second->Destroy();
    first->Release();
    EXPECT_TRUE(second->GetLinks().empty()) << "a marked partner keeps no link to a released object";
    ReleaseQueued();
    EXPECT_EQ(m_Level->GetChildren(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothOrders, WebTeardownOrderTest, ::testing::Bool());

TEST_F(WebTeardownTest, ClearingTheWorldWithACopyInTheAir)
{
    Food("Food", "walnut", Vector2(0, 0));
    Wall("Wall", Vector2(-3, 0), Vector2(0.2f, 4));
    Start();
    Pull(Vector2(0, 0), Vector2(0.5f, 0));
    CGOWebObject* copy = m_Controller->GetFlying();
    ASSERT_NE(copy, nullptr);
    CPhysicsBody2DNode* body = copy->GetBody();
    ASSERT_NE(body, nullptr);

    // The copy is the controller's child and is released after it; Box2D reports the ends of its
    // contacts then.
    m_Controller->Release();
    m_Controller = nullptr;
    ASSERT_TRUE(copy->IsMarkedToDestroy());
    EXPECT_TRUE(body->GetCollisionListener()->Empty()) << "no handler of the released controller is left";
    ReleaseQueued();
    GWorld->Clear();
    m_Level = nullptr;
    Tick();
}
