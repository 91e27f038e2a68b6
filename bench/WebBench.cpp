// A level-sized web played at 60 Hz: 40 web objects (32 pieces of food and 8 nails) on 60 strands,
// the gameplay controller, the physics step and the ropes laid out every frame. The argument is how
// often a piece is knocked: every half second (a web that swings now and then) or every frame (the
// whole web swinging). Reports microseconds per frame (target: under 300).
#include "game/GameRegistration.h"
#include "game/web/WebControllerGame.h"
#include "game/web/WebLink.h"
#include "game/web/WebObject.h"
#include "drawables/SpriteNode.h"
#include "physics/PhysicsBody2DNode.h"
#include "scene/Game.h"
#include "scene/World.h"
#include "tests/support/FakeRenderServices.h"
#include "tests/support/PhysicsBuilders.h"
#include "tests/support/SceneBuilders.h"
#include "tests/support/SceneTestServices.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr float Step = 1.0f / 60.0f;
constexpr int Columns = 8;
constexpr int FoodRows = 4;

void EnsureServices()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    StartSceneTestServices(1);
    RegisterGameClasses();
}

CGOWebObject* Piece(CNode* level, const char* kind, Vector2 at, unsigned char flags)
{
    auto* object = MakeNode<CGOWebObject>("", level);
    object->m_WBFlags = flags;
    object->m_RenderPasses = TestPass::Main3D;
    CPhysicsShape2DCircle* circle = CircleShape(0.25f);
    circle->m_FilterGroupIndex = -1;
    CPhysicsBody2DNode* body = MakeBody("", at, PBT_Static, {circle}, object);
    auto* sprite = MakeNodeAt<CSpriteNode>("", Vector3(), body);
    sprite->m_Texture = kind;
    sprite->m_RenderPasses = TestPass::Main3D;
    return object;
}

// A row of nails over four rows of food, 1.6 units apart: every piece tied to the one on its right and
// the one above (the top row to the nails): 7 x 4 across and 8 x 4 up, 60 strands.
struct SWeb
{
    CGOWebControllerGame* m_Controller = nullptr;
    std::vector<CGOWebObject*> m_Food;
};

SWeb BuildWeb()
{
    SWeb web;
    CNode* level = MakeNode("Level");
    const char* kinds[] = {"rowan", "honey", "walnut", "crumbs"};
    std::vector<CGOWebObject*> above;
    for (int column = 0; column < Columns; ++column)
        above.push_back(Piece(level, "nail", Vector2(-5.6f + 1.6f * float(column), 5.0f), 0));
    for (int row = 0; row < FoodRows; ++row)
    {
        std::vector<CGOWebObject*> current;
        for (int column = 0; column < Columns; ++column)
        {
            const Vector2 at(-5.6f + 1.6f * float(column) + 0.3f * float(row % 2), 3.4f - 1.6f * float(row));
            CGOWebObject* food = Piece(level, kinds[(row + column) % 4], at, WBF_IsDraggable | WBF_IsThrowable | WBF_IsMergeable);
            CGOWebLink::LinkObjects(above[size_t(column)], food, 0.0f);
            if (column > 0)
                CGOWebLink::LinkObjects(current.back(), food, 0.0f);
            current.push_back(food);
            web.m_Food.push_back(food);
        }
        above = current;
    }
    web.m_Controller = MakeNode<CGOWebControllerGame>("Controller", level);
    web.m_Controller->m_RenderPasses = TestPass::Main3D;
    AddToWorld({level});
    GWorld->InitializeNodes();
    return web;
}

void BM_WebFrame(benchmark::State& state)
{
    EnsureServices();
    CFakeRenderServices render;
    auto game = std::make_unique<CGame>();
    GWorld->CreatePhysicsWorld2D();
    game->m_Playing = true;
    SWeb web = BuildWeb();
    if (web.m_Controller->GetStrands().size() != 60 || web.m_Controller->GetWebObjects().size() != 40)
    {
        state.SkipWithError("the web is not the size it should be");
        return;
    }
    size_t frame = 0;
    for (auto _ : state)
    {
        const size_t every = size_t(state.range(0));
        if (frame % every == 0)
            web.m_Food[(frame / every * 7) % web.m_Food.size()]->m_ImpactVelocity = Vector2(1.5f, 0.8f);
        RunFrame(*game, Step);
        benchmark::DoNotOptimize(web.m_Controller->GetRopePositions().data());
        ++frame;
    }
    int moving = 0;
    for (CGOWebObject* food : web.m_Food)
        moving += food->m_MotionState != CGOWebObject::MS_Resting;
    state.counters["moving"] = moving;
    state.counters["rope_vertices"] = double(web.m_Controller->GetRopePositions().size());
    game.reset();
    CObject::ReleaseDestroyedObjects();
}
BENCHMARK(BM_WebFrame)->Arg(30)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(3600)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace
