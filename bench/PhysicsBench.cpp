// One scene of 300 dynamic bodies and 200 distance joints stepped 600 times (ten seconds at 60 Hz),
// once through the engine's world and once built directly on Box2D. The ratio of the two is the
// engine's overhead: node ticks, transform copies and the allow-shrink step around the same solver.
#include "PhysicsBenchScene.h"

#include "physics/Box2DJoints.h"
#include "physics/PhysicsDistanceJoint2DNode.h"
#include "physics/PhysicsRegistration.h"
#include "physics/PhysicsWorld2D.h"
#include "scene/Game.h"
#include "scene/World.h"
#include "tests/support/PhysicsBuilders.h"
#include "tests/support/SceneBuilders.h"
#include "tests/support/SceneTestServices.h"

#include <box2d/box2d.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// ---------------------------------------------------------------------------------------------------
// Raw Box2D

struct RawScene
{
    // Owning the world means that replacing the scene destroys every body, fixture and joint with
    // it.
    std::unique_ptr<b2World> world;
    // Kept in the order of Bodies(), so Joint indices address them directly.
    std::vector<b2Body*> bodies;
    // Filled only when allowShrink is set, but Apply runs before every step either way.
    Physics::CShrinkingJoints shrinking;
};

// What the run ended in, so that the two sides can be seen to simulate alike.
void Report(benchmark::State& state, b2World& world)
{
    // Only dynamic bodies count, so the three static walls do not skew the mean height; with no
    // dynamic bodies the mean is 0 rather than a division by zero.
    int awake = 0;
    float height = 0.0f;
    int dynamic = 0;
    for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody)
        {
            awake += body->IsAwake();
            height += body->GetPosition().y;
            ++dynamic;
        }
    state.counters["awake"] = awake;
    state.counters["mean_y"] = dynamic ? height / float(dynamic) : 0.0f;
}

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
        // The default body type is static, and this CreateFixture overload leaves friction and
        // restitution at Box2D's defaults.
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
            // The radius equals the box half-extent, so discs and boxes are both 0.7 wide.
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
        // Initialize sets the rest length to the bodies' current distance, 1 between horizontal
        // neighbours.
        def.Initialize(a, b, a->GetPosition(), b->GetPosition());
        // Turns 4.5 Hz and a damping ratio of 0.04 into stiffness and damping from the two bodies'
        // masses.
        b2LinearStiffness(def.stiffness, def.damping, PhysicsBench::FrequencyHz, PhysicsBench::DampingRatio, a, b);
        // With no minimum or maximum length, only the spring acts on the pair.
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
        // Building and tearing down the scene stay outside the timed region, which holds only the
        // 600 steps.
        state.PauseTiming();
        RawScene scene = BuildRaw(allowShrink);
        state.ResumeTiming();
        for (int i = 0; i < PhysicsBench::Steps; ++i)
        {
            scene.shrinking.Apply();
            // Each step uses 8 velocity iterations and 3 position iterations.
            scene.world->Step(PhysicsBench::Step, 8, 3);
        }
        benchmark::DoNotOptimize(scene.bodies.front()->GetPosition());
        state.PauseTiming();
        Report(state, *scene.world);
        // Assigning an empty scene destroys the old world while timing is paused.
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

// ---------------------------------------------------------------------------------------------------
// Through the engine: body and joint nodes in the world, stepped by the world's tick

// The services the scene and physics layers need, made once for the process.
void EnsureServices()
{
    // Engine runs once per benchmark, and this flag makes the services start only once per
    // process.
    static bool started = false;
    if (started)
        return;
    started = true;
    StartSceneTestServices(1);
    RegisterPhysicsClasses();
}

void BuildEngine(bool allowShrink)
{
    for (const PhysicsBench::Wall& wall : PhysicsBench::Walls())
    {
        // BoxShape takes the full size, so the half-extents are doubled; the floor becomes 30 x 1.
        auto* box = BoxShape(Vector2(2.0f * wall.hx, 2.0f * wall.hy));
        box->m_Density = 0.0f;
        // Restitution 0 matches the raw side, where the walls keep Box2D's default.
        box->m_Restitution = 0.0f;
        GWorld->AddNodeToRoot(MakeBody("", Vector2(wall.x, wall.y), PBT_Static, {box}));
    }
    std::vector<CPhysicsBody2DNode*> bodies;
    for (const PhysicsBench::Body& body : PhysicsBench::Bodies())
    {
        CPhysicsShape2D* shape;
        if (body.circle)
            shape = CircleShape(PhysicsBench::HalfSize);
        else
            shape = BoxShape(Vector2(2.0f * PhysicsBench::HalfSize, 2.0f * PhysicsBench::HalfSize));
        shape->m_Friction = PhysicsBench::Friction;
        shape->m_Restitution = PhysicsBench::Restitution;
        // Kept in the order of Bodies(), so joint.a and joint.b index this vector.
        bodies.push_back(MakeBody("", Vector2(body.x, body.y), PBT_Dynamic, {shape}));
        GWorld->AddNodeToRoot(bodies.back());
    }
    for (const PhysicsBench::Joint& joint : PhysicsBench::Joints())
    {
        auto* strand = MakeNode<CPhysicsDistanceJoint2DNode>("");
        strand->m_Body1 = bodies[joint.a];
        strand->m_Body2 = bodies[joint.b];
        strand->m_FrequencyHz = PhysicsBench::FrequencyHz;
        strand->m_DampingRatio = PhysicsBench::DampingRatio;
        strand->SetAllowShrink(allowShrink);
        GWorld->AddNodeToRoot(strand);
    }
    // Runs after every body and strand is in the world.
    GWorld->InitializeNodes();
}

void Engine(benchmark::State& state, bool allowShrink)
{
    EnsureServices();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto game = std::make_unique<CGame>();
        // A fresh physics world is made for each iteration's game before any body node is added.
        GWorld->CreatePhysicsWorld2D();
        BuildEngine(allowShrink);
        state.ResumeTiming();
        for (int i = 0; i < PhysicsBench::Steps; ++i)
            RunFrame(*game, PhysicsBench::Step);
        state.PauseTiming();
        // Reads the b2World held by the engine's physics world, so both sides report with the same
        // function.
        Report(state, *Cast<CPhysicsWorld2D>(GWorld->GetPhysicsWorld())->GetWorld());
        game.reset();
        // The game is destroyed and its objects released while timing is paused.
        CObject::ReleaseDestroyedObjects();
        state.ResumeTiming();
    }
}

void BM_Engine_Springs(benchmark::State& state)
{
    Engine(state, false);
}
BENCHMARK(BM_Engine_Springs)->Unit(benchmark::kMillisecond);

void BM_Engine_ShrinkingStrands(benchmark::State& state)
{
    Engine(state, true);
}
BENCHMARK(BM_Engine_ShrinkingStrands)->Unit(benchmark::kMillisecond);
} // namespace
