// The world: initialization batches, the tick list and its order, global messages, clearing,
// scene changes with and without fade, lookups and group deletion, the game clock.
#include "SceneTestSupport.h"

#include "reflection/RTTISystem.h"
#include "reflection/XMLSerialization.h"
#include "scene/PhysicsWorld.h"

namespace
{
using WorldTest = SceneFixture;

// Keeps the calls that end with the suffix and returns what precedes it, in call order, so
// "A:init" with ":init" yields "A".
std::vector<std::string> CallsEndingWith(const std::string& suffix)
{
    std::vector<std::string> out;
    for (const std::string& call : g_Calls)
        if (call.size() >= suffix.size() && call.compare(call.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(call.substr(0, call.size() - suffix.size()));
    return out;
}

// A node that makes another node while it initializes, and asks for post-load.
class CSpawnerNode : public CProbeNode
{
    VESK_DECLARE_CLASS(CSpawnerNode, CProbeNode)
public:
    // Spawned is added to the root during initialization, and the expected order shows it joins
    // the running batch rather than waiting for another call.
    void OnInitialize() override
    {
        CProbeNode::OnInitialize();
        // The flag asks for OnPostLoad after the walk; the test expects it cleared once post-load
        // has run.
        SetFlag(NF_WantsPostLoad);
        CProbeNode* spawned = CObject::CreateObject<CProbeNode>();
        spawned->m_Name = "Spawned";
        GetWorld()->AddNodeToRoot(spawned);
    }
    // Late is added during post-load and is still initialized within the same InitializeNodes
    // call, after everything else.
    void OnPostLoad() override
    {
        CProbeNode::OnPostLoad();
        CProbeNode* late = CObject::CreateObject<CProbeNode>();
        late->m_Name = "Late";
        AddChild(late);
    }
};
VESK_IMPLEMENT_CLASS(CSpawnerNode, 0)

// Counts its releases, to see that objects queued next to a world are freed exactly once.
class CReleaseCounter : public CNode
{
    VESK_DECLARE_CLASS(CReleaseCounter, CNode)
public:
    // Counts every release into the shared static counter, which the test resets before use.
    void OnRelease() override
    {
        ++s_Releases;
        CNode::OnRelease();
    }
    static inline int s_Releases = 0;
};
VESK_IMPLEMENT_CLASS(CReleaseCounter, 0)
} // namespace

TEST_F(WorldTest, NodesInitializeInBatchesBreadthFirst)
{
    CProbeNode* a = Probe("A");
    Probe("A1", a);
    CProbeNode* a2 = Probe("A2", a);
    Probe("A21", a2);
    CProbeNode* b = Make<CSpawnerNode>("B");
    World()->AddNodeToRoot(a);
    World()->AddNodeToRoot(b);
    // The expected order is A and B, then A1 and A2, then Spawned which B added to the root while
    // initializing, then A21, then Late from B's post-load.
    World()->InitializeNodes();

    // Parents before children, level by level; nodes made during the batch join the same call;
    // post-load runs after the walk and may queue more.
    EXPECT_EQ(CallsEndingWith(":init"), (std::vector<std::string>{"A", "B", "A1", "A2", "Spawned", "A21", "Late"}));
    EXPECT_EQ(CallsEndingWith(":postload"), (std::vector<std::string>{"B"}));
    EXPECT_TRUE(World()->GetPendingNodes().empty());
    // Nested nodes are checked too, not only the roots that were added.
    for (CNode* node : {(CNode*)a, (CNode*)a2, (CNode*)b})
    {
        EXPECT_TRUE(node->HasFlag(CNode::NF_AddedToWorld));
        EXPECT_EQ(node->GetWorld(), World());
    }
    EXPECT_FALSE(b->HasFlag(CNode::NF_WantsPostLoad));
    EXPECT_TRUE(CallsEndingWith(":play").empty()) << "nothing plays while editing";
}

TEST_F(WorldTest, TickListRunsByPriorityAndSurvivesChangesWhileTicking)
{
    CProbeNode* late = Probe("Late");
    CProbeNode* early = Probe("Early");
    CProbeNode* paused = Probe("Paused");
    CProbeNode* victim = Probe("Victim");
    // Early at 10 runs before the two nodes left at the default priority and Late at 200 runs
    // last; Paused is skipped, giving Early, Victim, Late.
    late->SetTickPriority(200);
    early->SetTickPriority(10);
    for (CProbeNode* node : {late, early, paused, victim})
    {
        node->SetTickable(true);
        World()->AddNodeToRoot(node);
    }
    paused->Pause(true, false);
    Tick();
    EXPECT_EQ(CallsEndingWith(":tick"), (std::vector<std::string>{"Early", "Victim", "Late"}));

    // A node that takes the next entry out of the list while ticking does not break the walk.
    early->m_OnTick = [](CProbeNode*) { GWorld->GetRootNode()->FindChildByName("Victim")->SetTickable(false); };
    g_Calls.clear();
    // Early's tick now removes Victim, the entry after it in the list, and the walk goes from
    // Early straight to Late.
    Tick();
    EXPECT_EQ(CallsEndingWith(":tick"), (std::vector<std::string>{"Early", "Late"}));

    // Loading a scene from inside a tick ends the walk instead of running over released nodes.
    early->m_OnTick = [](CProbeNode*) { GWorld->Load("nothing_here"); };
    // Early's tick loads a scene that does not exist; the walk stops there and the world is left
    // with only its default camera.
    Tick();
    EXPECT_EQ(Root()->GetNumChildren(), 1u) << "only the default camera";
}

TEST_F(WorldTest, GlobalMessagesArriveOnTheNextTickInTreeOrder)
{
    struct SGameListener
    {
        std::vector<std::string> m_Messages;
        void OnMessage(const std::string& message, unsigned int value) { m_Messages.push_back(message); }
    } listener;
    CGame::Event_OnGlobalMessage.Connect(&listener, &SGameListener::OnMessage);

    CProbeNode* first = Probe("First");
    CProbeNode* inner = Probe("Inner", first);
    CProbeNode* second = Probe("Second");
    World()->AddNodeToRoot(first);
    World()->AddNodeToRoot(second);
    // The first tick initializes the three nodes before any message is sent.
    Tick();
    // Inner answers Ping with Pong while delivery runs; Pong reaches all three nodes only one tick
    // later.
    inner->m_OnMessage = [](CProbeNode*, const std::string& message) {
        if (message == "Ping")
            GGame->SendGlobalMessage("Pong", 7);
    };

    // The message is only queued here; the next tick delivers it in tree order, a parent before
    // its child and both before the next root, and to the game-level listener.
    m_Game->SendGlobalMessage("Ping", 1);
    EXPECT_TRUE(first->m_Messages.empty()) << "queued, not delivered";
    g_Calls.clear();
    Tick();
    EXPECT_EQ(CallsEndingWith(":msg Ping"), (std::vector<std::string>{"First", "Inner", "Second"}));
    EXPECT_EQ(listener.m_Messages, (std::vector<std::string>{"Ping"}));
    EXPECT_TRUE(CallsEndingWith(":msg Pong").empty()) << "a message sent while delivering waits a tick";
    Tick();
    EXPECT_EQ(CallsEndingWith(":msg Pong").size(), 3u);
    // Disconnecting before the test returns keeps the event from calling the listener after it
    // goes out of scope.
    CGame::Event_OnGlobalMessage.Disconnect(&listener, &SGameListener::OnMessage);
}

// The level-restart pattern: a handler inside one of the world's walks destroys the level and frees it
// at once, then builds a new one. The walk must not touch the nodes it had listed (AddressSanitizer
// reports it if it does), whichever way the objects are freed, and the new level lives on.
namespace
{
// Set per case to the release function that runs right after Level is destroyed.
void (*s_ReleaseForRestart)() = nullptr;
int s_Restarts = 0;

// Destroys the current Level, frees it at once through the chosen function, then adds a new Level
// holding a tickable Fresh node, so the entries the running walk still holds point at freed nodes.
void RestartLevel(CProbeNode*)
{
    ++s_Restarts;
    GWorld->GetRootNode()->FindChildByName("Level")->Destroy();
    s_ReleaseForRestart();
    CNode* level = CObject::CreateObject<CNode>();
    level->m_Name = "Level";
    auto* fresh = CObject::CreateObject<CProbeNode>();
    fresh->m_Name = "Fresh";
    fresh->SetTickable(true);
    level->AddChild(fresh);
    GWorld->AddNodeToRoot(level);
}
} // namespace

TEST_F(WorldTest, LevelRestartedFromInsideAWalkStopsTheWalk)
{
    enum class EWalk
    {
        Message,
        Tick,
        Timer,
    };
    struct Case
    {
        const char* what;
        EWalk walk;
        void (*release)();
    };
    // Each of the three walks is tried with both release functions, the world's and CObject's.
    const Case cases[] = {
        {"message walk, world release", EWalk::Message, [] { GWorld->ReleaseDestroyedObjects(); }},
        {"message walk, direct release", EWalk::Message, [] { CObject::ReleaseDestroyedObjects(); }},
        {"tick walk, world release", EWalk::Tick, [] { GWorld->ReleaseDestroyedObjects(); }},
        {"tick walk, direct release", EWalk::Tick, [] { CObject::ReleaseDestroyedObjects(); }},
        {"timer walk, world release", EWalk::Timer, [] { GWorld->ReleaseDestroyedObjects(); }},
        {"timer walk, direct release", EWalk::Timer, [] { CObject::ReleaseDestroyedObjects(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        s_ReleaseForRestart = c.release;
        s_Restarts = 0;
        // Thirty tickable crumbs after Restarter give the walk many entries still to visit once
        // the level is freed.
        CNode* level = Make<CNode>("Level");
        CProbeNode* restarter = Probe("Restarter", level);
        restarter->SetTickPriority(1);
        for (int i = 0; i < 30; ++i)
        {
            CProbeNode* crumb = Probe("Crumb" + std::to_string(i), level);
            crumb->SetTickable(true);
        }
        World()->AddNodeToRoot(level);
        Tick();

        switch (c.walk)
        {
        case EWalk::Message:
            restarter->m_OnMessage = [](CProbeNode* self, const std::string& message) {
                if (message == "Restart")
                    RestartLevel(self);
            };
            m_Game->SendGlobalMessage("Restart", 0);
            break;
        case EWalk::Tick:
            restarter->SetTickable(true);
            restarter->m_OnTick = &RestartLevel;
            break;
        case EWalk::Timer:
            restarter->m_OnTimer = &RestartLevel;
            // Restarter's timer fires the restart; each crumb after it gets a timer too, so the
            // timer walk has freed entries left after the restart.
            restarter->AddTimer(1, 0.0f, -1.0f);
            // GetNextSibling from Restarter visits all thirty crumbs, which were added to Level
            // after it.
            for (CNode* crumb = restarter->GetNextSibling(); crumb; crumb = crumb->GetNextSibling())
                crumb->AddTimer(2, 0.0f, -1.0f);
            break;
        }
        Tick();
        EXPECT_EQ(s_Restarts, 1);
        // Two more ticks let the new level initialize and Fresh tick, showing it survived the walk
        // that made it.
        Ticks(2);
        CNode* fresh = Root()->FindChildByName("Level")->FindChildByName("Fresh");
        ASSERT_NE(fresh, nullptr);
        EXPECT_GT(static_cast<CProbeNode*>(fresh)->m_Ticks, 0) << "the new level ticks";
        // Destroying Level and ticking leaves no Level under the root when the next case builds
        // its own.
        Root()->FindChildByName("Level")->Destroy();
        Tick();
    }
}

TEST_F(WorldTest, ClearLeavesOnlyTheDefaultCamera)
{
    CProbeNode* node = Probe("Node");
    node->SetTickable(true);
    // The tick registration, the timer, the content parent and the clear colour are set up so
    // Clear can be seen resetting each of them.
    node->AddTimer(1, 1.0f, 1.0f);
    World()->AddNodeToRoot(node);
    World()->AddNodeToRoot(Probe("Pending"));
    World()->SetContentParent(node);
    World()->m_ClearColor = Color(1, 0, 0, 1);
    Tick();
    // Added after the tick, this node is still pending when Clear runs.
    World()->AddNodeToRoot(Probe("NotYetInitialized"));

    // Clear removes every node, pending ones included, and puts a fresh default camera back as the
    // root's only child and the only pending node.
    World()->Clear();
    ASSERT_EQ(Root()->GetNumChildren(), 1u);
    CNode* camera = Root()->GetChildren();
    EXPECT_EQ(camera, World()->GetDefaultCamera());
    EXPECT_STREQ(camera->GetName().c_str(), "_DefaultCamera");
    EXPECT_STREQ(camera->GetClass()->GetName().c_str(), "CStandInCamera");
    EXPECT_TRUE(camera->HasFlag(CNode::NF_NotSaveable));
    // The camera sits at z = -15 while the reset view position is z = 15.
    EXPECT_EQ(camera->GetTransform()->GetPosition(), Vector3(0, 0, -15));
    EXPECT_EQ(m_Renderer.m_DefaultCamera, camera);
    EXPECT_TRUE(World()->GetTickableList().empty());
    EXPECT_TRUE(World()->GetTimers().empty());
    EXPECT_EQ(World()->GetContentParent(), nullptr);
    EXPECT_EQ(World()->m_ClearColor, Color(0, 0, 0, 1));
    EXPECT_EQ(World()->m_ViewPosition, Vector3(0, 0, 15));
    EXPECT_EQ(World()->GetPendingNodes(), (std::vector<CNode*>{camera}));
}

TEST_F(WorldTest, SceneChangeFadesOutLoadsAndFadesIn)
{
    WriteSceneArchive("target", {{"Scene.CWorld", Document(NodeXML("CWorld", 1, ""))},
                                 {"Marker.CEntity", Document(NodeXML("CProbeNode", 2, Prop("Name", "Marker")))}});
    CProbeNode* old = Probe("Old");
    World()->AddNodeToRoot(old);
    old->SetTickable(true);
    Tick();
    // The remap makes "alias" stand for "target"; ChangeScene resolves it at once, so the pending
    // name is already "target".
    m_System.m_Remap.emplace_back("alias", "target");

    // 1/8 s fade at 1/60 s per tick: the world stands still until the overlay is full.
    World()->ChangeScene("alias", true);
    EXPECT_EQ(World()->GetPendingSceneName(), "target");
    int frozen = 0;
    // The loop runs while fading out or while the overlay is full, ends once the new scene is in
    // place, and the cap of 20 stops it if the fade never completes.
    while (World()->GetFadeSpeed() > 0.0f || World()->GetFadeValue() >= 1.0f)
    {
        const int ticks = old->m_Ticks;
        Tick();
        if (World()->GetName() == "target")
            break;
        EXPECT_EQ(old->m_Ticks, ticks) << "frozen while fading out";
        ASSERT_LT(++frozen, 20);
    }
    // A 1/8 s fade at 1/60 s per tick takes 7.5 ticks, so 7 to 9 frozen ticks are accepted.
    EXPECT_GE(frozen, 7);
    EXPECT_LE(frozen, 9);
    EXPECT_EQ(World()->GetName(), "target");
    EXPECT_NE(Root()->FindChildByName("Marker"), nullptr);
    // After loading, the fade runs back at the same rate, 1 / 0.125 = 8 per second, negative for
    // fading in.
    EXPECT_FLOAT_EQ(World()->GetFadeSpeed(), -8.0f);
    int fadingIn = 0;
    while (World()->IsFading())
    {
        Tick();
        ASSERT_LT(++fadingIn, 20);
    }
    EXPECT_GE(fadingIn, 7);
    EXPECT_LE(fadingIn, 9);
    EXPECT_FALSE(m_Renderer.m_Fades.empty());
    // The renderer was given the overlay at full strength, 1.0, at least once.
    EXPECT_TRUE(std::find(m_Renderer.m_Fades.begin(), m_Renderer.m_Fades.end(), 1.0f) != m_Renderer.m_Fades.end());

    // Without fade: the next tick loads, no overlay.
    m_Renderer.m_Fades.clear();
    // Without fade ChangeScene only records the target; the load happens in the next tick and no
    // overlay value reaches the renderer.
    World()->ChangeScene("target", false);
    EXPECT_EQ(World()->GetName(), "target") << "not before the tick";
    Tick();
    EXPECT_TRUE(World()->GetPendingSceneName().empty());
    EXPECT_TRUE(m_Renderer.m_Fades.empty());
    ASSERT_EQ(m_Game->m_GlobalMessages.size(), 0u);
}

TEST_F(WorldTest, SceneLoadedByAChangeStartsPlayingOnceComplete)
{
    WriteSceneArchive("level", {{"A.CEntity", Document(NodeXML("CProbeNode", 1, Prop("Name", "A")))},
                                {"B.CEntity", Document(NodeXML("CProbeNode", 2, Prop("Name", "B")))}});
    // OnPlay(false) puts the game into play mode before the change, so the loaded nodes start
    // playing once the load completes.
    m_Game->OnPlay(false);
    World()->ChangeScene("level", false);
    g_Calls.clear();
    Tick();
    // Every node is initialized before any plays.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"A:init", "B:init", "A:play", "B:play"}));
    EXPECT_FALSE(m_Game->m_Loading);
}

TEST_F(WorldTest, LookupsAndGroupDeletion)
{
    CProbeNode* a = Probe("Panel_A");
    CProbeNode* b = Probe("Panel_B");
    CProbeNode* dynamic = Probe("Effect");
    dynamic->SetFlag(CNode::NF_Dynamic);
    Probe("Inner", dynamic);
    CProbeNode* keeper = Probe("Keeper");
    CProbeNode* dynamicChild = Probe("DynamicChild", keeper);
    dynamicChild->SetFlag(CNode::NF_Dynamic);
    CProbeNode* unsaved = Probe("Unsaved");
    unsaved->SetFlag(CNode::NF_NotSaveable);
    for (CNode* node : {(CNode*)a, (CNode*)b, (CNode*)dynamic, (CNode*)keeper, (CNode*)unsaved})
        World()->AddNodeToRoot(node);
    // Lookups see nodes that are still pending: Panel_B before the first tick and Pending after
    // it.
    EXPECT_EQ(World()->FindNodeByName("Panel_B"), b);
    Tick();
    CProbeNode* pending = Probe("Pending");
    World()->AddNodeToRoot(pending);
    EXPECT_EQ(World()->FindNodeByName("Pending"), pending);
    EXPECT_EQ(World()->FindNodeByName("Missing"), nullptr);
    EXPECT_EQ(World()->FindNodeByClass("CProbeLeaf"), nullptr);
    // Several nodes are CProbeNode; the one added first, a, is returned.
    EXPECT_EQ(World()->FindNodeByClass("CProbeNode"), a);

    std::vector<CNode*> group;
    // Only Panel_A and Panel_B come back, in the order they were added.
    World()->GetGroupNodes("Panel_", group);
    EXPECT_EQ(group, (std::vector<CNode*>{a, b}));

    std::vector<std::string> names;
    // Each of 50 generated names must be unused; adding a node under each name makes later calls
    // avoid it. Names are 9 characters: "Node_" plus four more.
    for (int i = 0; i < 50; ++i)
    {
        std::string name = World()->GenerateUniqueEntityName();
        EXPECT_EQ(World()->FindNodeByName(name), nullptr);
        ASSERT_EQ(name.size(), 9u);
        EXPECT_EQ(name.compare(0, 5, "Node_"), 0);
        World()->AddNodeToRoot(Probe(name));
    }

    // Nodes flagged dynamic are marked wherever they sit, including DynamicChild under an
    // unflagged Keeper, which stays.
    World()->DeleteDynamicEntities();
    EXPECT_TRUE(dynamic->IsMarkedToDestroy());
    EXPECT_TRUE(dynamicChild->IsMarkedToDestroy());
    EXPECT_FALSE(keeper->IsMarkedToDestroy());
    // Unsaved is marked, but the default camera is spared even though it carries the same flag.
    World()->DeleteNotSaveablesNodes();
    EXPECT_TRUE(unsaved->IsMarkedToDestroy());
    EXPECT_FALSE(World()->GetDefaultCamera()->IsMarkedToDestroy()) << "the camera is spared";
    EXPECT_TRUE(World()->GetDefaultCamera()->HasFlag(CNode::NF_NotSaveable));
    // Marked nodes are gone from the tree after the next tick.
    Tick();
    EXPECT_EQ(Root()->FindChildByName("Effect"), nullptr);
}

TEST_F(WorldTest, GameClockAndPlayState)
{
    // Three ticks of 0.1 s give 0.3 s of game time.
    Ticks(3, 0.1f);
    EXPECT_NEAR(m_Game->m_GameTime, 0.3f, 1e-5f);
    m_Game->m_Paused = true;
    // While paused, game time stays at 0.3 but the tick count reaches 3 + 2 = 5.
    Ticks(2, 0.1f);
    EXPECT_NEAR(m_Game->m_GameTime, 0.3f, 1e-5f) << "pausing stops game time";
    EXPECT_EQ(m_Game->m_TickCount, 5) << "but not the tick count";
    m_Game->m_Paused = false;

    CProbeNode* node = Probe("Dynamic");
    node->SetFlag(CNode::NF_Dynamic);
    CProbeNode* tmpl = Probe("Template");
    // A node in group "Templates" is visible while editing and hidden while playing.
    tmpl->m_Group = "Templates";
    World()->AddNodeToRoot(node);
    World()->AddNodeToRoot(tmpl);
    Tick();
    EXPECT_TRUE(tmpl->IsVisible()) << "templates show while editing";
    const unsigned frame = GFrameNr;
    // OnPlay advances GFrameNr by one, resets game time to 0 and hides the template; OnStop marks
    // the dynamic node for destruction and shows the template again.
    m_Game->OnPlay(false);
    EXPECT_EQ(GFrameNr, frame + 1);
    EXPECT_TRUE(m_Game->m_Playing);
    EXPECT_EQ(m_Game->m_GameTime, 0.0f);
    EXPECT_FALSE(tmpl->IsVisible());
    m_Game->OnStop();
    EXPECT_FALSE(m_Game->m_Playing);
    EXPECT_TRUE(node->IsMarkedToDestroy()) << "stopping deletes run-time entities";
    EXPECT_TRUE(tmpl->IsVisible());
}

namespace
{
// Stands in for the physics layer's world, which scene tests do not link; scenes name their class.
class CStandInPhysicsWorld : public CPhysicsWorld
{
    VESK_DECLARE_CLASS(CStandInPhysicsWorld, CPhysicsWorld)
public:
    // Registering Gravity as an editable property lets the scene document set it by name; the
    // document's X and Y land in m_Gravity.
    void InitClass(CPropertyBuilder& builder) { VESK_PROPERTY(builder, Gravity, IProperty::PF_Editable); }
    // Initialize and OnTick only count calls, so the test can see how often the world initialized
    // and stepped.
    void Initialize() override { ++m_Initialized; }
    void OnTick(float dt) override { ++m_Steps; }
    Vector2 m_Gravity = Vector2(0.0f, -9.8f);
    int m_Initialized = 0;
    int m_Steps = 0;
};
VESK_IMPLEMENT_CLASS(CStandInPhysicsWorld, 0)
} // namespace

TEST_F(WorldTest, ThePhysicsWorldComesWithTheSceneAndStepsUnlessPaused)
{
    CStandInPhysicsWorld::GetStaticClass();
    CWorld::SetPhysicsWorldClass("CStandInPhysicsWorld");
    // The physics world is written inside the world's PhysicsWorld property, with gravity (1, -5)
    // and UseAccelerometer, which lands in the base class's m_UseAccelerometer.
    WriteSceneArchive("physical",
                      {{"Scene.CWorld",
                        Document(NodeXML("CWorld", 1,
                                         "<property name=\"PhysicsWorld\"><object index=\"2\" class=\"CStandInPhysicsWorld\" "
                                         "template=\"\"><property name=\"Gravity\">" +
                                             Prop("X", "1") + Prop("Y", "-5") + "</property>" +
                                             Prop("UseAccelerometer", "true") + "</object></property>"))}});
    World()->Load("physical");
    auto* physics = Cast<CStandInPhysicsWorld>(World()->GetPhysicsWorld());
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(physics->m_Gravity, Vector2(1, -5));
    EXPECT_TRUE(physics->m_UseAccelerometer);
    EXPECT_EQ(physics->m_Initialized, 1);
    // Three ticks step three times; a tick with physics paused and one with the game paused add no
    // steps, so the count stays 3.
    Ticks(3);
    EXPECT_EQ(physics->m_Steps, 3);
    World()->SetPhysicsPaused(true);
    Tick();
    World()->SetPhysicsPaused(false);
    m_Game->m_Paused = true;
    Tick();
    m_Game->m_Paused = false;
    EXPECT_EQ(physics->m_Steps, 3);

    // Saving and loading again must bring back the physics world with its gravity; Clear alone
    // removes it.
    ASSERT_TRUE(World()->Save("physical_copy"));
    World()->Clear();
    EXPECT_EQ(World()->GetPhysicsWorld(), nullptr);
    World()->Load("physical_copy");
    physics = Cast<CStandInPhysicsWorld>(World()->GetPhysicsWorld());
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(physics->m_Gravity, Vector2(1, -5));

    World()->Clear();
    // A second CreatePhysicsWorld2D returns the existing physics world instead of making another.
    ASSERT_NE(World()->CreatePhysicsWorld2D(), nullptr);
    EXPECT_EQ(World()->CreatePhysicsWorld2D(), World()->GetPhysicsWorld()) << "one per scene";
    World()->Clear();
    // The class name is static, so resetting it keeps later tests from getting this class for
    // their physics world.
    CWorld::SetPhysicsWorldClass(nullptr);
}

TEST_F(WorldTest, EditorPickingSelectsAndMovesNodes)
{
    // A plain grouping node stands for what is picked inside it.
    CNode* group = Make<CNode>("Group");
    CProbeNode* part = Probe("Part", group);
    part->CreateTransform();
    // The two render pass values make Part move the 2D way below while Loose does not.
    part->m_RenderPasses = 1;
    CProbeNode* loose = Probe("Loose");
    loose->CreateTransform();
    loose->m_RenderPasses = 4;
    World()->AddNodeToRoot(group);
    World()->AddNodeToRoot(loose);
    Tick();

    struct SSelectionListener
    {
        int m_Changes = 0;
        void OnChanged(CWorld*) { ++m_Changes; }
    } listener;
    CWorld::Event_OnSelectionChanged.Connect(&listener, &SSelectionListener::OnChanged);

    // Each pick starts a selection at pixel (10,20), registers Loose then Part for hit proxies so
    // they get indices 1 and 2, writes the chosen index into the red byte the test renderer reads
    // back, and resolves it; 0 means nothing was drawn there.
    auto pick = [&](CNode* node) {
        World()->TryToSelectComponent(10, 20);
        World()->ClearHitProxy();
        World()->GetHitProxyColor(loose);
        const Color& color = World()->GetHitProxyColor(part);
        // The index sits in red as index / 255, so Part's index 2 gives 2/255.
        EXPECT_EQ(color, Color(2.0f / 255.0f, 0, 0, 1)) << "index 2 in red";
        // The renderer reads back the colour of whatever was drawn at the pixel.
        const unsigned index = node == loose ? 1u : node == part ? 2u : 0u;
        m_Renderer.m_Pixel[0] = (unsigned char)index;
        World()->ResolveHitProxy();
    };
    pick(part);
    std::vector<CNode*> selected;
    World()->GetSelectedNodes(selected);
    // Picking Part selects Group, the plain node containing it.
    EXPECT_EQ(selected, (std::vector<CNode*>{group}));
    EXPECT_EQ(World()->GetSelectedNode(), group);
    pick(loose);
    selected.clear();
    World()->GetSelectedNodes(selected);
    EXPECT_EQ(selected, (std::vector<CNode*>{loose}));
    pick(nullptr);
    selected.clear();
    World()->GetSelectedNodes(selected);
    EXPECT_TRUE(selected.empty()) << "nothing under the pixel clears the selection";
    // Three picks made three selection changes, the final clear included.
    EXPECT_EQ(listener.m_Changes, 3);
    CWorld::Event_OnSelectionChanged.Disconnect(&listener, &SSelectionListener::OnChanged);

    // Moving: 2D passes count reference pixels, y downwards.
    World()->SelectNode(part, true, false);
    // The second call keeps Part selected, so the move reaches both.
    World()->SelectNode(loose, false, false);
    World()->MoveSelected(Vector3(1, 2, 3), false);
    Tick();
    // For Part the move (1,2,3) is scaled by 10 with y and z flipped, giving (10,-20,-3); Loose
    // takes it as given.
    EXPECT_EQ(part->GetTransform()->GetPosition(), Vector3(10, -20, -3));
    EXPECT_EQ(loose->GetTransform()->GetPosition(), Vector3(1, 2, 3));
    EXPECT_TRUE(World()->IsModified());

    // Destroying nodes while editing tells the system; clearing does not.
    const int before = m_System.m_DestroyedEvents;
    loose->Destroy();
    Tick();
    EXPECT_EQ(m_System.m_DestroyedEvents, before + 1);
    World()->Clear();
    EXPECT_EQ(m_System.m_DestroyedEvents, before + 1);
}

TEST_F(WorldTest, AWorldReadFromADocumentCanBeDestroyed)
{
    // The world's own release frees what it destroys while the queue is being worked through; that
    // must neither start over at the world nor free the objects queued before it a second time.
    CReleaseCounter::s_Releases = 0;
    // These two counters are queued for destruction on either side of the world, so the release
    // has to free each once around the world's own release.
    CReleaseCounter* before = CObject::CreateObject<CReleaseCounter>();
    CReleaseCounter* after = CObject::CreateObject<CReleaseCounter>();
    // This world is read from a document and is not the running one; its Music property comes
    // through.
    CObject* object = ObjectFromXML(Document(NodeXML("CWorld", 1, Prop("Music", "theme"))), CWorld::GetStaticClass(),
                                    "world.xml");
    auto* world = Cast<CWorld>(object);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->m_Music, "theme");
    CWorld* live = World();

    before->Destroy();
    world->Destroy();
    after->Destroy();
    // Two releases counted means each counter was freed once, even though the world's release
    // frees objects while the queue is being worked through.
    CObject::ReleaseDestroyedObjects();
    EXPECT_EQ(CReleaseCounter::s_Releases, 2);
    EXPECT_TRUE(CObject::s_ObjectsToDestroy.empty());
    EXPECT_EQ(World(), live) << "the running world is untouched";

    // Afterwards the running world still initializes and ticks new nodes.
    World()->AddNodeToRoot(Probe("StillWorks"));
    World()->InitializeNodes();
    Tick();
    EXPECT_NE(Root()->FindChildByName("StillWorks"), nullptr);
}
