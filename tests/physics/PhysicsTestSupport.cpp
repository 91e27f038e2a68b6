/*
 * Shared support for the physics tests: one global environment starts the scene services and
 * registers the physics classes before any test runs, then undoes this after all tests. Free
 * helpers build raw Box2D bodies with a single fixture. PhysicsSceneTest gives each test its own
 * game and 2D physics world and advances it by running whole frames.
 */
#include "PhysicsTestSupport.h"

#include "physics/PhysicsRegistration.h"
#include "tests/support/SceneTestServices.h"

namespace
{
class CPhysicsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        StartSceneTestServices(1);
        RegisterPhysicsClasses();
    }

    void TearDown() override
    {
        // Teardown runs in roughly the reverse order of SetUp: pending destroyed objects are
        // released and the filter tables are freed before the scene services stop.
        CObject::ReleaseDestroyedObjects();
        CPhysicsShape2D::FreeFilterTables();
        StopSceneTestServices();
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new CPhysicsEnvironment);
} // namespace

// MakeBox calls this without a density, so it relies on a default density declared in the header.
b2Body* MakeBody(b2World& world, b2BodyType type, const b2Vec2& position, const b2Shape& shape, float density)
{
    b2BodyDef def;
    def.type = type;
    def.position = position;
    b2Body* body = world.CreateBody(&def);
    body->CreateFixture(&shape, density);
    return body;
}

b2Body* MakeBox(b2World& world, b2BodyType type, const b2Vec2& position, float hx, float hy)
{
    b2PolygonShape box;
    // SetAsBox takes half-extents: hx 0.5 gives a box 1 wide.
    box.SetAsBox(hx, hy);
    return MakeBody(world, type, position, box);
}

// ---------------------------------------------------------------------------------------------------
// Scenes with physics nodes

void PhysicsSceneTest::SetUp()
{
    m_Game = std::make_unique<CGame>();
    m_Physics = Cast<CPhysicsWorld2D>(GWorld->CreatePhysicsWorld2D());
    // The ASSERT stops SetUp when the created world is not a CPhysicsWorld2D.
    ASSERT_NE(m_Physics, nullptr);
}

void PhysicsSceneTest::TearDown()
{
    // The game is destroyed first, so the objects it destroyed can then be released.
    m_Game.reset();
    CObject::ReleaseDestroyedObjects();
}

void PhysicsSceneTest::Tick(float dt)
{
    RunFrame(*m_Game, dt);
}

void PhysicsSceneTest::Ticks(int count, float dt)
{
    for (int i = 0; i < count; ++i)
        Tick(dt);
}

Vector2 PhysicsSceneTest::PositionOf(CNode* node) const
{
    // Drops z: the physics scenes are checked only in the x-y plane.
    const Vector3& p = node->GetTransform()->GetPosition();
    return Vector2(p.x, p.y);
}
