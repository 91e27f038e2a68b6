// The world's tick over 10,000 nodes (a tree of depth 6) whose transforms change every frame, and
// loading a 2,000-node scene from a linked pack (the cooked layout): first load (documents parsed and
// converted) and cached load (from the scene cache).
#include "files/FileManager.h"
#include "files/FilePackLinked.h"
#include "reflection/XMLSerialization.h"
#include "resources/FrameCounter.h"
#include "scene/Game.h"
#include "scene/Input.h"
#include "scene/Node.h"
#include "scene/World.h"
#include "tests/support/SceneBuilders.h"
#include "tests/support/SceneTestServices.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>
#include <rapidxml/rapidxml.hpp>

#include <deque>
#include <memory>
#include <string>

namespace
{
constexpr int kTickNodes = 10000;
constexpr int kTreeDepth = 6;
constexpr int kSceneEntities = 100;
constexpr int kNodesPerEntity = 20;

// A node that moves a little every frame (and turns, when asked).
class CBenchMover : public CNode
{
    VESK_DECLARE_CLASS(CBenchMover, CNode)
public:
    void InitClass(CPropertyBuilder& builder) { VESK_PROPERTY(builder, Speed, IProperty::PF_Editable); }
    void OnInitialize() override
    {
        CNode::OnInitialize();
        SetTickable(true);
    }
    void OnTick(float dt) override
    {
        CTransform* transform = GetTransform();
        transform->Move(Vector3(m_Speed * dt, 0.0f, 0.0f));
        if (s_Turn)
            transform->SetRotation(Vector3(0.0f, 0.0f, transform->GetRotation().z + dt));
    }
    float m_Speed = 1.0f;
    static inline bool s_Turn = false;
};
VESK_IMPLEMENT_CLASS(CBenchMover, 0)

// The services, a game object with its world, and a private folder (also the working directory, so
// packed names miss the disk as in the game).
struct Environment
{
    Environment()
    {
        StartSceneTestServices(1);
        CNode::GetRenderPassesEnum()->Add(CName("Main3D"), 4);
        RegisterSceneTestClasses();
        CBenchMover::GetStaticClass();
        m_Folder.MakeWorkingDirectory();
        GFileManager = new CFileManager("data", m_Folder.Root().string());
        GInput = new CInput;
        m_Game = std::make_unique<CGame>();
        BuildPack();
    }
    ~Environment()
    {
        m_Game.reset();
        CObject::ReleaseDestroyedObjects();
        delete GInput;
        GInput = nullptr;
        delete GFileManager;
        GFileManager = nullptr;
        StopSceneTestServices();
    }

    // data/scenes/bench/ with 100 entities of 20 nodes each, written by the engine itself.
    void BuildPack()
    {
        const std::string path = m_Folder.Path("data.pack");
        CFilePackLinked pack;
        pack.New(path);
        auto store = [&](const std::string& name, CObject* object) {
            rapidxml::xml_document<char> document;
            ObjectToXML(object, document);
            std::string text = XMLToString(document);
            std::unique_ptr<IFile> writer(pack.CreateFileWriter("data/scenes/bench/" + name));
            writer->Serialize(text.data(), unsigned(text.size()));
            writer->SetFlags(writer->GetFlags() | IFile::FF_Compressed);
        };
        store("Scene.CWorld", GWorld);
        for (int e = 0; e < kSceneEntities; ++e)
        {
            CNode* entity = MakeNodeAt("Entity" + std::to_string(e), Vector3(float(e), 0.0f, 0.0f));
            entity->m_RenderPasses = 4;
            // A chain of groups, each holding a mover: 20 nodes in all.
            CNode* parent = entity;
            for (int n = 1; n < kNodesPerEntity; ++n)
            {
                const std::string name = "Part" + std::to_string(n);
                const Vector3 position(0.1f * float(n), 0.0f, 0.0f);
                CNode* node = n % 2 ? MakeNodeAt<CBenchMover>(name, position) : MakeNodeAt(name, position);
                node->m_Layer = short(n);
                parent->AddChild(node);
                if (n % 4 == 0)
                    parent = node;
            }
            store(entity->GetName().c_str() + std::string(".CEntity"), entity);
            entity->Destroy();
        }
        CObject::ReleaseDestroyedObjects();
        pack.Close();
        GFileManager->RegisterPack(path);
        GFileManager->SetDataDirectory("data/");
    }

    CTempFolder m_Folder{"vesk_scene_bench"};
    std::unique_ptr<CGame> m_Game;
};

Environment& Env()
{
    static Environment s_Environment;
    return s_Environment;
}

// 10,000 movers breadth first, at most six levels below the root, five children each.
void BuildTickTree()
{
    GWorld->Clear();
    std::deque<std::pair<CNode*, int>> open{{GWorld->GetRootNode(), 0}};
    int made = 0;
    while (made < kTickNodes && !open.empty())
    {
        auto [parent, depth] = open.front();
        open.pop_front();
        for (int i = 0; i < 5 && made < kTickNodes; ++i)
        {
            auto* node = MakeNodeAt<CBenchMover>("", Vector3(float(i), float(depth), 0.0f), parent);
            ++made;
            if (depth + 1 < kTreeDepth)
                open.emplace_back(node, depth + 1);
        }
    }
    GWorld->InitializeNodes();
}

void RunTick(benchmark::State& state, bool turn, unsigned char flags)
{
    Env();
    BuildTickTree();
    std::vector<CNode*> nodes;
    GWorld->GetRootNode()->GetChildrenByClass(CBenchMover::GetStaticClass(), nodes, true);
    for (CNode* node : nodes)
        node->GetTransform()->SetFlags(flags);
    CBenchMover::s_Turn = turn;
    for (auto _ : state)
    {
        GGame->OnTick(1.0f / 60.0f);
        ++GFrameNr;
    }
    CBenchMover::s_Turn = false;
    state.counters["nodes"] = double(nodes.size());
    state.counters["per_node"] =
        benchmark::Counter(double(nodes.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    GWorld->Clear();
}

// Moving: the default transform flags, translation inherited from the parent.
void BM_WorldTick_Moving(benchmark::State& state)
{
    RunTick(state, false, TF_IgnoreParentRotation | TF_IgnoreParentScale);
}
BENCHMARK(BM_WorldTick_Moving)->Unit(benchmark::kMicrosecond);

// Moving and turning, each node following its parent's whole matrix.
void BM_WorldTick_MovingTurningFullInheritance(benchmark::State& state)
{
    RunTick(state, true, 0);
}
BENCHMARK(BM_WorldTick_MovingTurningFullInheritance)->Unit(benchmark::kMicrosecond);

void BM_SceneLoad_First(benchmark::State& state)
{
    Env();
    for (auto _ : state)
    {
        CWorld::ClearSceneCache();
        GWorld->Load("bench");
    }
    std::vector<CNode*> all;
    GWorld->GetRootNode()->GetChildrenByClass(CNode::GetStaticClass(), all, true);
    state.counters["nodes"] = double(all.size());
    GWorld->Clear();
}
BENCHMARK(BM_SceneLoad_First)->Unit(benchmark::kMillisecond);

void BM_SceneLoad_Cached(benchmark::State& state)
{
    Env();
    GWorld->Load("bench");
    for (auto _ : state)
        GWorld->Load("bench");
    std::vector<CNode*> all;
    GWorld->GetRootNode()->GetChildrenByClass(CNode::GetStaticClass(), all, true);
    state.counters["nodes"] = double(all.size());
    GWorld->Clear();
}
BENCHMARK(BM_SceneLoad_Cached)->Unit(benchmark::kMillisecond);
} // namespace
