#include "PhysicsTestSupport.h"

#include "core/DebuggerOutput.h"
#include "../support/SceneTestServices.h"
#include "core/ErrorSystem.h"
#include "core/Log.h"
#include "core/Name.h"
#include "reflection/EngineTypes.h"
#include "reflection/Object.h"
#include "reflection/RTTISystem.h"
#include "core/RandomGenerator.h"
#include "physics/PhysicsRegistration.h"
#include "resources/FrameCounter.h"

#include <gtest/gtest.h>

#include <clocale>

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
        CObject::ReleaseDestroyedObjects();
        CPhysicsShape2D::FreeFilterTables();
        StopSceneTestServices();
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new CPhysicsEnvironment);
} // namespace

CLogCapture::CLogCapture()
{
    GLog->AddOutput(this);
}

CLogCapture::~CLogCapture()
{
    GLog->RemoveOutput(this);
}

void CLogCapture::Write(ELogName channel, const char* text)
{
    m_Lines.push_back(text);
}

bool CLogCapture::HasLineContaining(const std::string& part) const
{
    for (const std::string& line : m_Lines)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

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
    box.SetAsBox(hx, hy);
    return MakeBody(world, type, position, box);
}

// ---------------------------------------------------------------------------------------------------
// Scenes with physics nodes

void PhysicsSceneTest::SetUp()
{
    m_Game = std::make_unique<CGame>();
    m_Physics = Cast<CPhysicsWorld2D>(GWorld->CreatePhysicsWorld2D());
    ASSERT_NE(m_Physics, nullptr);
}

void PhysicsSceneTest::TearDown()
{
    m_Game.reset();
    CObject::ReleaseDestroyedObjects();
}

void PhysicsSceneTest::Tick(float dt)
{
    m_Game->OnTick(dt);
    CObject::ReleaseDestroyedObjects();
    ++GFrameNr;
}

void PhysicsSceneTest::Ticks(int count, float dt)
{
    for (int i = 0; i < count; ++i)
        Tick(dt);
}

CPhysicsShape2DBox* PhysicsSceneTest::BoxShape(Vector2 size, Vector2 at)
{
    auto* shape = CObject::CreateObject<CPhysicsShape2DBox>();
    shape->m_Size = size;
    shape->m_LocalPosition = at;
    return shape;
}

CPhysicsShape2DCircle* PhysicsSceneTest::CircleShape(float radius, Vector2 at)
{
    auto* shape = CObject::CreateObject<CPhysicsShape2DCircle>();
    shape->m_Radius = radius;
    shape->m_LocalPosition = at;
    return shape;
}

CPhysicsBody2DNode* PhysicsSceneTest::MakeBody(const char* name, Vector2 position, EPhysBodyType type,
                                               std::initializer_list<CPhysicsShape2D*> shapes, CNode* parent)
{
    auto* body = MakeNode<CPhysicsBody2DNode>(name);
    body->CreateTransform()->SetPosition(Vector3(position.x, position.y, 0.0f));
    body->m_BodyType = type;
    body->m_Shapes.assign(shapes.begin(), shapes.end());
    if (parent)
        parent->AddChild(body);
    return body;
}

void PhysicsSceneTest::Add(std::initializer_list<CNode*> nodes)
{
    for (CNode* node : nodes)
        GWorld->AddNodeToRoot(node);
    GWorld->InitializeNodes();
}

Vector2 PhysicsSceneTest::PositionOf(CNode* node) const
{
    const Vector3& p = node->GetTransform()->GetPosition();
    return Vector2(p.x, p.y);
}
