// Contacts: the collision signal during the step, which shapes report, and what handlers may do to
// bodies while Box2D is still inside its step.
#include "PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Records a body's collision signal; optionally acts from inside the handler.
struct CContactLog
{
    std::vector<bool> events; // true begin, false end
    bool alwaysLocked = true;
    CPhysicsWorld2D* physics = nullptr;
    std::function<void(bool)> action;

    void OnContact(bool begin, b2Contact* contact)
    {
        events.push_back(begin);
        alwaysLocked = alwaysLocked && physics && physics->IsLocked();
        if (action)
            action(begin);
    }
};

class ContactTest : public PhysicsSceneTest
{
public:
    // A sensor strip at y = 0 reporting its contacts, and a ball falling through it from y = 1: it
    // enters after about 19 ticks and leaves after about 33.
    void MakeSensorAndBall()
    {
        CPhysicsShape2D* strip = BoxShape({4, 0.5f});
        strip->m_IsSensor = true;
        sensor = MakeBody("Sensor", {0, 0}, PBT_Static, {strip});
        ball = MakeBody("Ball", {0, 1}, PBT_Dynamic, {CircleShape(0.25f)});
        Add({sensor, ball});
        sensor->EnableCollisionForShape(0, true);
        sensorLog.physics = ballLog.physics = m_Physics;
        sensor->GetCollisionListener()->Connect(&sensorLog, &CContactLog::OnContact);
        ball->GetCollisionListener()->Connect(&ballLog, &CContactLog::OnContact);
    }

    CPhysicsBody2DNode* sensor = nullptr;
    CPhysicsBody2DNode* ball = nullptr;
    CContactLog sensorLog, ballLog;
};
} // namespace

TEST_F(ContactTest, SensorReportsBeginAndEndDuringTheStep)
{
    MakeSensorAndBall();
    Ticks(25);
    ASSERT_EQ(sensorLog.events.size(), 1u) << "the ball is inside the strip";
    EXPECT_TRUE(sensorLog.events[0]);
    Ticks(60);
    EXPECT_EQ(sensorLog.events, (std::vector<bool>{true, false})) << "and has left it below";
    EXPECT_TRUE(sensorLog.alwaysLocked) << "delivered from inside the physics step";
    EXPECT_TRUE(ballLog.events.empty()) << "the ball reports nothing until one of its shapes is enabled";
    EXPECT_LT(PositionOf(ball).y, -1.0f) << "a sensor does not stop anything";
}

TEST_F(ContactTest, DisabledShapeStopsReportingUntilTheBodyIsRebuilt)
{
    MakeSensorAndBall();
    sensor->EnableCollisionForShape(0, false);
    Ticks(90);
    EXPECT_TRUE(sensorLog.events.empty());

    // The shape keeps its collision node: a rebuilt body reports again.
    ball->SetPosition(Vector3(0, 1, 0));
    sensor->SetProperty("AllowSleeping", "false");
    Ticks(90);
    EXPECT_EQ(sensorLog.events, (std::vector<bool>{true, false}));

    // Bad indices are logged, not followed.
    CLogCapture log;
    sensor->EnableCollisionForShape(3, true);
    sensor->SetSensorForShape(7, true);
    EXPECT_TRUE(log.Contains("has no shape 3"));
    EXPECT_TRUE(log.Contains("has no fixture for shape 7"));
}

// What a handler may do to bodies while Box2D is still inside its step. Each would make Box2D assert
// (or touch freed memory) if done at once; all are deferred to after the step.
TEST_F(ContactTest, HandlersMayChangeBodiesInsideTheStep)
{
    struct Case
    {
        const char* what;
        std::function<void(ContactTest*)> action; // run on the sensor's begin contact
        std::function<void(ContactTest*)> check;  // after the next tick
    };
    const Case cases[] = {
        {"destroy the other body",
         [](ContactTest* t) { t->ball->DestroyBody(); },
         [](ContactTest* t) {
             EXPECT_EQ(t->ball->GetBody(), nullptr);
             EXPECT_EQ(t->m_Physics->GetWorld()->GetBodyCount(), 2) << "the ground and the sensor";
             EXPECT_EQ(t->sensorLog.events, (std::vector<bool>{true, false})) << "the contact ended with the body";
         }},
        {"destroy its own body",
         [](ContactTest* t) { t->sensor->DestroyBody(); },
         [](ContactTest* t) {
             EXPECT_EQ(t->sensor->GetBody(), nullptr);
             EXPECT_EQ(t->sensorLog.events, (std::vector<bool>{true})) << "a dead body reports no more";
         }},
        {"destroy the other node",
         [](ContactTest* t) { t->ball->Destroy(); },
         [](ContactTest* t) { EXPECT_EQ(t->m_Physics->GetWorld()->GetBodyCount(), 2); }},
        {"move the other body",
         [](ContactTest* t) {
             t->ball->SetPosition(Vector3(5, 5, 0));
             EXPECT_EQ(t->PositionOf(t->ball), Vector2(5, 5)) << "the node moves at once";
             EXPECT_EQ(t->ball->GetBody()->GetLinearVelocity(), b2Vec2(0, 0)) << "and stops at once";
         },
         [](ContactTest* t) {
             EXPECT_NEAR(t->ball->GetBody()->GetPosition().x, 5.0f, 1e-4f) << "the body followed on the next tick";
             EXPECT_NEAR(t->ball->GetBody()->GetPosition().y, 5.0f, 0.01f);
         }},
        {"change a property of the other body",
         [](ContactTest* t) { t->ball->SetProperty("GravityScaler", "0"); },
         [](ContactTest* t) {
             ASSERT_NE(t->ball->GetBody(), nullptr) << "rebuilt after the step";
             EXPECT_EQ(t->ball->GetBody()->GetGravityScale(), 0.0f);
         }},
        {"make the other body static",
         [](ContactTest* t) { t->ball->SetBodyType(PBT_Static); },
         [](ContactTest* t) { EXPECT_EQ(t->ball->GetBody()->GetType(), b2_staticBody); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        sensorLog = CContactLog();
        ballLog = CContactLog();
        MakeSensorAndBall();
        sensorLog.action = [this, &c](bool begin) {
            if (begin)
                c.action(this);
        };
        for (int i = 0; i < 60 && sensorLog.events.empty(); ++i)
            Tick();
        ASSERT_FALSE(sensorLog.events.empty());
        sensorLog.action = nullptr;
        Tick();
        c.check(this);
    }
}

TEST_F(ContactTest, ShapeCollisionIgnoresItsOwnGroup)
{
    CPhysicsShape2D* floorShape = BoxShape({10, 1});
    floorShape->m_FilterGroupIndex = 3;
    CPhysicsBody2DNode* floor = MakeBody("Floor", {0, 0}, PBT_Static, {floorShape});
    CPhysicsBody2DNode* box = MakeBody("Box", {0, 1.2f}, PBT_Dynamic, {BoxShape({1, 1}), CircleShape(0.1f, {3, 3})});
    Add({floor, box});
    Ticks(120); // through its bounces to rest
    EXPECT_FALSE(box->IsShapeCollided(0, 3)) << "the floor is in group 3";
    EXPECT_EQ(box->GetCollidedFixture(), nullptr);
    EXPECT_TRUE(box->IsShapeCollided(0, 0));
    EXPECT_EQ(box->GetCollidedFixture(), floor->GetShapeFixture(0));
    EXPECT_FALSE(box->IsShapeCollided(1, 0)) << "the small circle touches nothing";
    EXPECT_FALSE(box->IsShapeCollided(9, 0));
}
