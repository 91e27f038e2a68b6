#pragma once
// Shared by the physics tests: the services environment, small Box2D helpers and a fixture that runs
// a scene with a physics world (the nodes come from the shared physics builders).
#include "physics/PhysicsWorld2D.h"
#include "scene/Game.h"
#include "scene/World.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PhysicsBuilders.h"
#include "tests/support/SceneBuilders.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

// The simulation step every test uses.
constexpr float TestStep = 1.0f / 60.0f;

// A body of one fixture at `position`; the shape is copied.
b2Body* MakeBody(b2World& world, b2BodyType type, const b2Vec2& position, const b2Shape& shape, float density = 1.0f);
// A box body of half extents (hx, hy).
b2Body* MakeBox(b2World& world, b2BodyType type, const b2Vec2& position, float hx, float hy);

// ---------------------------------------------------------------------------------------------------
// Scenes with physics nodes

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

    // Adds to the world's root and initializes the batch now.
    void Add(std::initializer_list<CNode*> nodes) { AddToWorld(nodes); }

    Vector2 PositionOf(CNode* node) const;

    std::unique_ptr<CGame> m_Game;
    CPhysicsWorld2D* m_Physics = nullptr;
};
