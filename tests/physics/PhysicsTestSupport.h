#pragma once
// Shared by the physics tests: the services environment, a log recorder and small Box2D helpers.
#include "core/OutputDevice.h"

#include <box2d/box2d.h>

#include <string>
#include <vector>

// Lines that reach the log while it lives (chained behind GLog).
class CLogCapture : public IOutputDevice
{
public:
    CLogCapture();
    ~CLogCapture() override;
    void Write(ELogName channel, const char* text) override;

    const std::vector<std::string>& Lines() const { return m_Lines; }
    bool HasLineContaining(const std::string& part) const;
    void Clear() { m_Lines.clear(); }

private:
    std::vector<std::string> m_Lines;
};

// The simulation step every test uses.
constexpr float TestStep = 1.0f / 60.0f;

// A body of one fixture at `position`; the shape is copied.
b2Body* MakeBody(b2World& world, b2BodyType type, const b2Vec2& position, const b2Shape& shape, float density = 1.0f);
// A box body of half extents (hx, hy).
b2Body* MakeBox(b2World& world, b2BodyType type, const b2Vec2& position, float hx, float hy);

// ---------------------------------------------------------------------------------------------------
// Scenes with physics nodes

#include "physics/PhysicsBody2DNode.h"
#include "physics/PhysicsShape2DBox.h"
#include "physics/PhysicsShape2DCircle.h"
#include "physics/PhysicsWorld2D.h"
#include "scene/Game.h"
#include "scene/World.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

// A game object with its world and a 2D physics world, ticked at TestStep as the system would.
// Members are public so that tables of cases can reach them from lambdas.
class PhysicsSceneTest : public ::testing::Test
{
public:
    void SetUp() override;
    void TearDown() override;

    // One frame: the game's tick (the world's, with its physics step), then the destruction queue.
    void Tick(float dt = TestStep);
    void Ticks(int count, float dt = TestStep);

    static CPhysicsShape2DBox* BoxShape(Vector2 size, Vector2 at = Vector2());
    static CPhysicsShape2DCircle* CircleShape(float radius, Vector2 at = Vector2());
    // A body node with its own transform at `position` holding `shapes`, under `parent` (or nowhere).
    static CPhysicsBody2DNode* MakeBody(const char* name, Vector2 position, EPhysBodyType type,
                                        std::initializer_list<CPhysicsShape2D*> shapes, CNode* parent = nullptr);
    template <class T>
    static T* MakeNode(const char* name)
    {
        T* node = CObject::CreateObject<T>();
        node->m_Name = CName(name);
        return node;
    }
    // Adds to the world's root and initializes the batch now.
    void Add(std::initializer_list<CNode*> nodes);

    Vector2 PositionOf(CNode* node) const;

    std::unique_ptr<CGame> m_Game;
    CPhysicsWorld2D* m_Physics = nullptr;
};
