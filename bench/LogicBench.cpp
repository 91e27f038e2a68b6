// 2,000 runners, each running a fade and a move on its own node: the cost of one world tick (the
// runners' updates, the transform updates they request). The lines are long enough never to end.
#include "logic/ActionManager.h"
#include "scene/Game.h"
#include "scene/Input.h"
#include "scene/Node.h"
#include "scene/World.h"
#include "tests/support/SceneBuilders.h"
#include "tests/support/SceneTestServices.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr int kRunners = 2000;

struct Environment
{
    Environment()
    {
        StartSceneTestServices(1);
        CNode::GetRenderPassesEnum();
        RegisterSceneTestClasses();
        m_Input = std::make_unique<CInput>();
        GInput = m_Input.get();
        m_Manager = std::make_unique<CppActionManager>();
        m_Game = std::make_unique<CGame>();
        m_Game->OnPlay(false);
    }

    std::unique_ptr<CInput> m_Input;
    std::unique_ptr<CppActionManager> m_Manager;
    std::unique_ptr<CGame> m_Game;
};

Environment& Env()
{
    static Environment environment;
    return environment;
}

void Tick(float dt)
{
    RunFrame(*Env().m_Game, dt);
}
void BM_RunnersFadeAndMove(benchmark::State& state)
{
    Environment& env = Env();
    CNode* holder = CObject::CreateObject<CNode>();
    GWorld->AddNodeToRoot(holder);
    for (int i = 0; i < kRunners; ++i)
    {
        CNode* node = CObject::CreateObject<CNode>();
        node->CreateTransform();
        holder->AddChild(node);
        const std::string n = CppActionManager::Handle(node);
        env.m_Manager->AddQueue({"Fade:" + n + ",1,0,100000", "MoveTo:" + n + ",500,300,0,100000"}, node, nullptr);
    }
    Tick(1.0f / 60.0f); // initializes the nodes and reads the lines
    for (auto _ : state)
        Tick(1.0f / 60.0f);
    state.counters["runners"] = double(env.m_Manager->GetNumActionsForNodes());
    holder->Destroy();
    Tick(0.0f);
}
BENCHMARK(BM_RunnersFadeAndMove)->Unit(benchmark::kMicrosecond);
} // namespace
