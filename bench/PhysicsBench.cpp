// One scene of 300 dynamic bodies and 200 distance joints stepped 600 times (ten seconds at 60 Hz),
// once through the engine's world and once built directly on Box2D. The ratio of the two is the
// engine's overhead: node ticks, transform copies and the allow-shrink step around the same solver.
#include "PhysicsBenchScene.h"

#include "physics/Box2DJoints.h"

#include <box2d/box2d.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// ---------------------------------------------------------------------------------------------------
// Raw Box2D

struct RawScene
{
    std::unique_ptr<b2World> world;
    std::vector<b2Body*> bodies;
    Physics::CShrinkingJoints shrinking;
};

RawScene BuildRaw(bool allowShrink)
{
    RawScene scene;
    scene.world = std::make_unique<b2World>(b2Vec2(0.0f, -9.8f));
    for (const PhysicsBench::Wall& wall : PhysicsBench::Walls())
    {
        b2BodyDef def;
        def.position.Set(wall.x, wall.y);
        b2PolygonShape box;
        box.SetAsBox(wall.hx, wall.hy);
        scene.world->CreateBody(&def)->CreateFixture(&box, 0.0f);
    }
    for (const PhysicsBench::Body& body : PhysicsBench::Bodies())
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(body.x, body.y);
        b2Body* b = scene.world->CreateBody(&def);
        b2FixtureDef fixture;
        b2PolygonShape box;
        b2CircleShape circle;
        if (body.circle)
        {
            circle.m_radius = PhysicsBench::HalfSize;
            fixture.shape = &circle;
        }
        else
        {
            box.SetAsBox(PhysicsBench::HalfSize, PhysicsBench::HalfSize);
            fixture.shape = &box;
        }
        fixture.density = 1.0f;
        fixture.friction = PhysicsBench::Friction;
        fixture.restitution = PhysicsBench::Restitution;
        b->CreateFixture(&fixture);
        scene.bodies.push_back(b);
    }
    for (const PhysicsBench::Joint& joint : PhysicsBench::Joints())
    {
        b2Body* a = scene.bodies[joint.a];
        b2Body* b = scene.bodies[joint.b];
        b2DistanceJointDef def;
        def.Initialize(a, b, a->GetPosition(), b->GetPosition());
        b2LinearStiffness(def.stiffness, def.damping, PhysicsBench::FrequencyHz, PhysicsBench::DampingRatio, a, b);
        def.minLength = 0.0f;
        def.maxLength = b2_maxFloat;
        auto* created = static_cast<b2DistanceJoint*>(scene.world->CreateJoint(&def));
        if (allowShrink)
            scene.shrinking.Set(created, def.length);
    }
    return scene;
}

void RawBox2D(benchmark::State& state, bool allowShrink)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        RawScene scene = BuildRaw(allowShrink);
        state.ResumeTiming();
        for (int i = 0; i < PhysicsBench::Steps; ++i)
        {
            scene.shrinking.Apply();
            scene.world->Step(PhysicsBench::Step, 8, 3);
        }
        benchmark::DoNotOptimize(scene.bodies.front()->GetPosition());
        state.PauseTiming();
        scene = RawScene();
        state.ResumeTiming();
    }
}

void BM_RawBox2D_Springs(benchmark::State& state)
{
    RawBox2D(state, false);
}
BENCHMARK(BM_RawBox2D_Springs)->Unit(benchmark::kMillisecond);

void BM_RawBox2D_ShrinkingStrands(benchmark::State& state)
{
    RawBox2D(state, true);
}
BENCHMARK(BM_RawBox2D_ShrinkingStrands)->Unit(benchmark::kMillisecond);
} // namespace
