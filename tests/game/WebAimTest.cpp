// What the player sees of a throw before and while it flies: the level camera, the aim-help line with its
// charges, the aim's first hit against where the copy really touches, copies that leave the view, and
// ropes that end where the food is drawn in the same frame.
#include "tests/game/WebTestScene.h"

#include "drawables/SpriteNode.h"
#include "game/web/WebLink.h"
#include "physics/PhysicsBody2DNode.h"
#include "render/Camera.h"
#include "render/Renderer.h"
#include "scene/World.h"
#include "tests/support/SceneBuilders.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace
{
class WebAimTest : public WebSceneTest
{
protected:
    // The gameplay screen's three aim nodes, hidden.
    void AimNodes()
    {
        for (const char* name : {"AimLine", "AimLineReflection", "AimCollider"})
        {
            CNode* node = MakeNodeAt<CSpriteNode>(name, Vector3(), m_Level);
            node->Show(false);
        }
    }
    CNode* Node(const char* name) const { return m_Level->FindChildByName(name); }

    struct SMessages
    {
        int m_AimPanel = 0;
        void OnMessage(const std::string& message, unsigned int)
        {
            m_AimPanel += message == "UpdateAimPanel";
        }
    };
};
} // namespace

TEST_F(WebAimTest, LevelStartPlacesTheCameraInFrontOfThePlayPlane)
{
    Food("Food", "rowan", Vector2(0, 0));
    Start();
    CNode* camera = GWorld->GetDefaultCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetTransform()->GetPosition(), Vector3(-0.4f, 0.0f, 13.0f));
    EXPECT_EQ(camera->GetTransform()->GetRotation(), Vector3());
}

// Aim help is offered while charges last (or on the level that teaches it), never in bonus levels, and a
// throw with the line shown uses a charge up.
TEST_F(WebAimTest, AimLineShowsWhileChargesLastAndEachAimedThrowUsesOne)
{
    struct Case
    {
        const char* name;
        bool aimHelp;
        unsigned charges;
        int levelIndex;
        bool bonus;
        bool shown;
        unsigned chargesAfter;
    };
    const Case cases[] = {
        {"switched off", false, 3, 0, false, false, 3},
        {"charges left", true, 3, 0, false, true, 2},
        {"the last charge", true, 1, 0, false, true, 0},
        {"no charges", true, 0, 0, false, false, 0},
        {"the free level without charges", true, 0, 8, false, true, 0},
        {"the free level keeps its charges", true, 3, 8, false, true, 3},
        {"bonus level", true, 3, 0, true, false, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        SMessages messages;
        CGame::Event_OnGlobalMessage.Connect(&messages, &SMessages::OnMessage);
        GGameData->m_AimHelp = c.aimHelp;
        GGameData->m_Counters.m_Beams = c.charges;
        GGameData->m_CurrentLevelIndex = c.levelIndex;
        GGameData->m_BonusLevel = c.bonus;
        Food("Food", "rowan", Vector2(0, 0));
        Food("Spare", "walnut", Vector2(0, -3));
        AimNodes();
        Start();
        Press(Vector2(0, 0));
        MoveTo(Vector2(-0.2f, 0));
        EXPECT_FALSE(Node("AimLine")->IsShown()) << "not before the throw is armed";
        MoveTo(Vector2(-0.6f, 0));
        EXPECT_EQ(Node("AimLine")->IsShown(), c.shown);
        Release();
        EXPECT_FALSE(Node("AimLine")->IsShown()) << "hidden once thrown";
        EXPECT_EQ(GGameData->m_Counters.m_Beams, c.chargesAfter);
        EXPECT_EQ(messages.m_AimPanel, c.shown ? 1 : 0);
        CGame::Event_OnGlobalMessage.DisconnectAll(&messages);
    }
}

TEST_F(WebAimTest, AimLineEndsAtTheFirstHitWithABounceOrACollider)
{
    struct Case
    {
        const char* name;
        bool wall;          // a wall ahead, else food of another kind
        bool reflection;    // which marker shows at the hit
        float hitX;
    };
    // The wall is 0.1 thick around x = 2; the food's circle has radius 0.25.
    const Case cases[] = {{"wall", true, true, 2.0f - 0.05f}, {"food", false, false, 2.0f - 0.25f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        GGameData->m_AimHelp = true;
        Food("Thrower", "rowan", Vector2(0, 0));
        if (c.wall)
            Wall("Right", Vector2(2.0f, 0), Vector2(0.1f, 4.0f));
        else
            Food("Target", "honey", Vector2(2.0f, 0));
        AimNodes();
        Start();
        Press(Vector2(0, 0));
        MoveTo(Vector2(-0.5f, 0));
        Tick();
        CNode* shown = Node(c.reflection ? "AimLineReflection" : "AimCollider");
        CNode* hidden = Node(c.reflection ? "AimCollider" : "AimLineReflection");
        EXPECT_TRUE(shown->IsShown());
        EXPECT_FALSE(hidden->IsShown());
        EXPECT_NEAR(shown->GetTransform()->GetPosition().x, c.hitX, 1e-3f);
        CNode* line = Node("AimLine");
        EXPECT_NEAR(line->GetTransform()->GetPosition().x, -0.5f + 0.3f, 1e-3f) << "starts just ahead of the food";
        EXPECT_NEAR(line->GetTransform()->GetRotation().z, -90.0f, 1e-3f) << "turned to the throw";
        EXPECT_NEAR(line->GetTransform()->GetScale().y, 2.0f * (0.3f / 20.0f + c.hitX / 20.0f), 1e-4f);
        Release();
    }
}

// The aim's first hit is where the flying copy first touches. Straight at a wall the two agree to the
// contact; at an angle the side ray that meets the wall first stands for the copy's rim, which touches a
// little further along (at most the radius times the tangent of the angle); food is met by the copy's
// sensor at the end of a step, up to one step of travel (7 units/s over 1/60 s) late.
TEST_F(WebAimTest, AimedHitIsWhereTheCopyFirstTouches)
{
    struct Case
    {
        const char* name;
        bool wall;
        Vector2 pull;
        float tolerance;
    };
    const Case cases[] = {{"wall straight ahead", true, Vector2(-0.6f, 0), 0.02f},
                          {"wall at an angle", true, Vector2(-0.6f, -0.25f), 0.25f * 0.25f / 0.6f + 0.02f},
                          {"food straight ahead", false, Vector2(-0.7f, 0), 7.0f / 60.0f + 0.01f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Food("Thrower", "rowan", Vector2(0, 0));
        Food("Spare", "walnut", Vector2(0, -3));
        if (c.wall)
            Wall("Right", Vector2(2.5f, 0), Vector2(0.1f, 4.0f));
        else
            Food("Target", "rowan", Vector2(2.5f, 0));
        Start();
        Press(Vector2(0, 0));
        MoveTo(c.pull * 0.5f);
        MoveTo(c.pull);
        const CGOWebControllerGame::SAimHit aim = m_Controller->ComputeAim();
        ASSERT_TRUE(aim.m_Hit);

        struct SFirstTouch
        {
            bool m_Seen = false;
            Vector2 m_Point;
            CGOWebObject* m_Copy = nullptr;
            void OnContact(bool begin, b2Contact* contact)
            {
                if (!begin || m_Seen || !m_Copy || !contact->IsTouching())
                    return;
                if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor())
                {
                    // A sensor has no contact points: the copy's rim along its flight.
                    Vector2 v = m_Copy->GetBody()->GetLinearVelocity();
                    v.Normalize();
                    const b2Vec2 p = m_Copy->GetBody()->GetBody()->GetPosition();
                    m_Point = Vector2(p.x, p.y) + v * 0.25f;
                }
                else
                {
                    b2WorldManifold manifold;
                    contact->GetWorldManifold(&manifold);
                    m_Point = Vector2(manifold.points[0].x, manifold.points[0].y);
                }
                m_Seen = true;
            }
        } touch;
        Release();
        touch.m_Copy = m_Controller->GetFlying();
        ASSERT_NE(touch.m_Copy, nullptr);
        touch.m_Copy->GetBody()->GetCollisionListener()->Connect(&touch, &SFirstTouch::OnContact);
        for (int i = 0; i < 120 && !touch.m_Seen; ++i)
            Tick();
        ASSERT_TRUE(touch.m_Seen);
        EXPECT_LT((touch.m_Point - aim.m_Point).Length(), c.tolerance)
            << "aimed at " << aim.m_Point.x << "," << aim.m_Point.y << ", touched " << touch.m_Point.x << ","
            << touch.m_Point.y;
    }
}

// A copy that leaves the level camera's view is lost at once, long before the flight limit.
TEST_F(WebAimTest, CopyLeavingTheViewIsLost)
{
    const unsigned short oldMain3D = RPASS_MAIN_3D;
    RPASS_MAIN_3D = TestPass::Main3D;
    Food("Thrower", "rowan", Vector2(8.0f, 0));
    Food("Spare", "walnut", Vector2(0, -3));
    Start();
    CCamera* camera = Cast<CCamera>(GWorld->GetDefaultCamera());
    ASSERT_NE(camera, nullptr);
    m_Render.m_Main3D.m_Camera = camera;
    m_Render.m_Main3D.Update(true);
    Pull(Vector2(8.0f, 0), Vector2(7.3f, 0));
    CGOWebObject* copy = m_Controller->GetFlying();
    ASSERT_NE(copy, nullptr);
    int frames = 0;
    Vector2 last;
    while (m_Controller->GetFlying() && frames < 180)
    {
        last = At(copy);
        Tick();
        ++frames;
    }
    m_Render.m_Main3D.m_Camera = nullptr;
    RPASS_MAIN_3D = oldMain3D;
    EXPECT_EQ(m_Controller->GetFlying(), nullptr);
    // The right edge of the view is at x = -0.4 + 10.0; the copy crosses it at 7 units/s from about x = 7.3.
    EXPECT_LT(frames, 40);
    EXPECT_GT(last.x, 9.0f);
}

// Ropes are laid out after the bodies took this step's positions: while food swings, each rope's end is
// exactly at its body, not where it was a step before.
TEST_F(WebAimTest, RopesEndWhereTheFoodIsInTheSameFrame)
{
    CGOWebObject* food = Food("Food", "rowan", Vector2(0, 0));
    CGOWebObject* nail = Food("Nail", "nail", Vector2(0, 1.5f), 0);
    CGOWebLink::LinkObjects(nail, food, 0.0f);
    Start();
    Press(Vector2(0, 0));
    MoveTo(Vector2(0.3f, -0.3f));
    Release();
    for (int frame = 0; frame < 30; ++frame)
    {
        Tick();
        const std::vector<Vector3>& rope = m_Controller->GetRopePositions();
        ASSERT_EQ(rope.size(), 4u);
        const Vector3 end = (rope[2] + rope[3]) * 0.5f; // the quad's B side: the food
        const b2Vec2 body = food->GetBody()->GetBody()->GetPosition();
        ASSERT_NEAR(end.x, body.x, 1e-5f) << "frame " << frame;
        ASSERT_NEAR(end.y, body.y, 1e-5f) << "frame " << frame;
    }
    EXPECT_NE(At(food), Vector2(0, 0)) << "it did swing";
}
