// Nodes: the tree, lookups, visibility and layers, events and listeners, destruction through the
// queue, script sections and cloning.
#include "SceneTestSupport.h"

#include "reflection/RTTISystem.h"

namespace
{
// Walks the sibling links instead of using GetChild, so the result shows the actual link order
// after adds and removes.
std::vector<std::string> Names(CNode* parent)
{
    std::vector<std::string> names;
    for (CNode* child = parent->GetChildren(); child; child = child->GetNextSibling())
        names.push_back(child->GetName().c_str());
    return names;
}

using NodeTest = SceneFixture;
} // namespace

TEST_F(NodeTest, ChildrenKeepOrderAndLinksWhenAddedRemovedAndMoved)
{
    CNode* a = Probe("A");
    CNode* b = Probe("B");
    Probe("B1", b);
    CNode* b2 = Probe("B2", b);
    Probe("B3", b);
    EXPECT_EQ(Names(b), (std::vector<std::string>{"B1", "B2", "B3"}));
    EXPECT_EQ(b->GetNumChildren(), 3u);
    // GetChild counts from zero, so with three children, index 3 is out of range and returns null.
    EXPECT_EQ(b->GetChild(1), b2);
    EXPECT_EQ(b->GetChild(3), nullptr);

    b->RemoveChild(b2);
    EXPECT_EQ(Names(b), (std::vector<std::string>{"B1", "B3"}));
    EXPECT_EQ(b2->GetParent(), nullptr);
    EXPECT_FALSE(b2->IsMarkedToDestroy()) << "removing neither destroys nor notifies";

    // Adding a node that hangs elsewhere moves it; appending after a removal still works.
    CNode* b3 = b->GetChild(1);
    a->AddChild(b3);
    b->AddChild(b2);
    EXPECT_EQ(Names(a), (std::vector<std::string>{"B3"}));
    EXPECT_EQ(Names(b), (std::vector<std::string>{"B1", "B2"}));
    EXPECT_EQ(b->GetNumChildren(), 2u);

    // A node never goes below itself.
    a->AddChild(b);
    b->AddChild(a);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_TRUE(m_Log.Contains("is an ancestor of"));

    // Destroying A takes B and its children with it, and the release frees them before the test
    // ends.
    a->Destroy();
    CObject::ReleaseDestroyedObjects();
}

TEST_F(NodeTest, ChildOfDetachedParentIsInitializedThroughItsParent)
{
    World()->InitializeNodes();
    CProbeNode* parent = Probe("Parent");
    Probe("Child", parent);
    // The nodes enter the world only through AddNodeToRoot. Until then, neither creating them nor
    // hanging the child under the parent queues or initializes anything.
    EXPECT_TRUE(World()->GetPendingNodes().empty()) << "a detached parent queues nothing";
    EXPECT_TRUE(g_Calls.empty());
    World()->AddNodeToRoot(parent);
    World()->InitializeNodes();
    // The base initialization announces the children, then the probe records its own.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"Parent:child Child", "Parent:init", "Child:init"}));
    EXPECT_TRUE(parent->GetChildren()->IsAttached());
}

TEST_F(NodeTest, ChangeParentNeitherNotifiesNorReinitializes)
{
    CProbeNode* first = Probe("First");
    CProbeNode* second = Probe("Second");
    second->CreateTransform();
    CProbeNode* moved = Probe("Moved", first);
    World()->AddNodeToRoot(first);
    World()->AddNodeToRoot(second);
    World()->InitializeNodes();
    g_Calls.clear();

    moved->ChangeParent(second);
    World()->InitializeNodes();
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_EQ(moved->GetParent(), second);
    // The moved node's parent transform now points at Second's transform, even though no init or
    // child callback ran.
    EXPECT_EQ(moved->GetParentTransform(), second->GetTransform());
    EXPECT_EQ(second->GetNumChildren(), 1u);
    EXPECT_EQ(first->GetNumChildren(), 0u);
}

TEST_F(NodeTest, LookupsByNameClassAndPath)
{
    //  Top
    //  +- Panel (CProbeNode)
    //  |  +- Aim (CProbeLeaf)
    //  |     +- Deep
    //  +- Aim (CNode)
    //  +- Other
    //     +- Deep
    CNode* top = Make<CNode>("Top");
    CNode* panel = Probe("Panel", top);
    CNode* aimLeaf = Make<CProbeLeaf>("Aim", panel);
    CNode* deep = Probe("Deep", aimLeaf);
    CNode* aimPlain = Make<CNode>("Aim", top);
    CNode* other = Probe("Other", top);
    CNode* otherDeep = Probe("Deep", other);

    struct PathCase
    {
        const char* path;
        CNode* expected;
    };
    // Each dotted step searches only the direct children of the node found so far.
    const PathCase paths[] = {
        {"Panel", panel},
        {"Panel.Aim", aimLeaf},
        {"Panel.Aim.Deep", deep},
        {"Panel.Deep", nullptr}, // a deeper node of that name does not count
        {"Deep", nullptr},       // without a dot only direct children
        {"Missing.Aim", nullptr},
        {"Other.Deep", otherDeep},
    };
    for (const PathCase& c : paths)
        EXPECT_EQ(top->FindChildByPath(c.path), c.expected) << c.path;
    // Two nodes are named Aim. The one directly under Top wins over the one inside Panel.
    EXPECT_EQ(top->FindChildByName("Aim"), aimPlain);

    // Direct children before any subtree.
    EXPECT_EQ(top->FindChildByCName(CName("Aim"), true), aimPlain);
    EXPECT_EQ(top->FindChildByCName(CName("Deep"), false), nullptr);
    EXPECT_EQ(top->FindChildByCName(CName("Deep"), true), deep);

    CClass* probe = CProbeNode::GetStaticClass();
    // CProbeLeaf sits only below Panel, so a non-recursive search finds nothing.
    EXPECT_EQ(top->FindChildByClass(CProbeLeaf::GetStaticClass(), false), nullptr);
    EXPECT_EQ(top->FindChildByClass(CProbeLeaf::GetStaticClass(), true), aimLeaf);
    std::vector<CNode*> found;
    top->GetChildrenByClass(probe, found, true);
    EXPECT_EQ(found, (std::vector<CNode*>{panel, aimLeaf, deep, other, otherDeep})) << "derived classes, pre-order";
    found.clear();
    top->GetChildrenByName(CName("Deep"), found, true);
    EXPECT_EQ(found, (std::vector<CNode*>{deep, otherDeep}));

    World()->AddNodeToRoot(top);
    // GetTopNode gives the ancestor just below the root. The root itself has none and returns
    // null.
    EXPECT_EQ(deep->GetTopNode(), top);
    EXPECT_EQ(Root()->GetTopNode(), nullptr);
    top->Destroy();
}

TEST_F(NodeTest, HidingAParentHidesDescendantsAndShowingRestoresThem)
{
    CProbeNode* parent = Probe("Parent");
    CProbeNode* child = Probe("Child", parent);
    CProbeNode* hiddenChild = Probe("Hidden", parent);
    CProbeNode* grandChild = Probe("Grand", child);
    hiddenChild->Show(false);
    World()->AddNodeToRoot(parent);
    Tick();

    // Show sets the node's own bit; IsVisible also takes every ancestor into account. That is why
    // the children stay shown but become invisible.
    parent->Show(false);
    for (CNode* node : {(CNode*)parent, (CNode*)child, (CNode*)grandChild})
        EXPECT_FALSE(node->IsVisible()) << node->GetName().c_str();
    EXPECT_TRUE(child->IsShown());
    EXPECT_TRUE(grandChild->IsShown());

    parent->Show(true);
    EXPECT_TRUE(child->IsVisible());
    EXPECT_TRUE(grandChild->IsVisible());
    EXPECT_FALSE(hiddenChild->IsVisible()) << "its own bit still hides it";

    // Hidden nodes are not ticked (unless they ask to be).
    parent->SetTickable(true);
    child->SetTickable(true);
    child->SetFlag(CNode::NF_TicksWhenHidden);
    parent->Show(false);
    Tick();
    EXPECT_EQ(parent->m_Ticks, 0);
    EXPECT_EQ(child->m_Ticks, 1);
}

TEST_F(NodeTest, LayersAndTransparencyAccumulateDownTheTree)
{
    CProbeNode* parent = Probe("Parent");
    CProbeNode* child = Probe("Child", parent);
    parent->m_Layer = 10;
    child->m_Layer = 5;
    child->m_WantsRenderObject = true;
    World()->AddNodeToRoot(parent);
    Tick();
    // Layers add down the tree: 10 + 5 = 15. After SetLayer(-3), the sum is -3 + 5 = 2.
    EXPECT_EQ(child->GetAbsoluteLayer(), 15);

    parent->SetLayer(-3);
    EXPECT_EQ(child->GetAbsoluteLayer(), 2);
    ASSERT_EQ(child->GetRenderObjects().size(), 1u);
    // Changing the parent's layer also refreshes the child's render object, exactly once.
    EXPECT_EQ(StandIn(child->GetRenderObjects()[0])->m_Updates, 1) << "the renderer re-sorts objects whose layer changed";

    parent->SetTransparency(0.5f);
    child->SetTransparency(0.5f);
    // Transparency multiplies down the tree: 0.5 × 0.5 = 0.25. Setting the parent back to 1 leaves
    // the child's own 0.5.
    EXPECT_FLOAT_EQ(child->GetAbsoluteTransparency(), 0.25f);
    parent->SetTransparency(1.0f);
    EXPECT_FLOAT_EQ(child->GetAbsoluteTransparency(), 0.5f);
}

TEST_F(NodeTest, EventListenersAndInputRegistration)
{
    struct Case
    {
        const char* what;
        std::vector<unsigned char> requests;
        bool inInputList;
    };
    const Case cases[] = {
        {"press listener", {0}, true},
        {"click listener", {1}, true},
        {"animation listener only", {4}, false},
        // Only the request that creates the table registers for input.
        {"animation first, press later", {4, 0}, false},
    };
    // Each node is destroyed and ticked away, so the next case begins with a fresh input list.
    for (const Case& c : cases)
    {
        CProbeNode* node = Probe(c.what);
        node->m_RenderPasses = 1;
        World()->AddNodeToRoot(node);
        World()->InitializeNodes();
        for (unsigned char e : c.requests)
            EXPECT_NE(node->GetEventListener(e), nullptr);
        const auto& list = World()->GetInputableList();
        EXPECT_EQ(std::find(list.begin(), list.end(), node) != list.end(), c.inInputList) << c.what;
        EXPECT_EQ(node->HasFlag(CNode::NF_InInputList), c.inInputList) << c.what;
        node->Destroy();
        Tick();
    }

    // A listener asked for before the node is in the world registers it when the world adds it.
    CProbeNode* early = Probe("Early");
    early->m_RenderPasses = 1;
    early->GetEventListener(CNode::NE_Click);
    EXPECT_FALSE(early->HasFlag(CNode::NF_AddedToWorld));
    World()->AddNodeToRoot(early);
    Probe("EarlyChild", early);
    World()->InitializeNodes();
    EXPECT_TRUE(early->HasFlag(CNode::NF_InInputList));
    EXPECT_TRUE(early->GetChildren()->IsAttached()) << "its children are still initialized";

    // An index equal to the event count gets no listener. Emitting an event with no connected
    // signal returns false.
    EXPECT_EQ(early->GetEventListener(CNode::NumEvents), nullptr);
    EXPECT_FALSE(early->EmitEvent(CNode::NE_Press, nullptr)) << "no signal for that event";
}

namespace
{
struct SEventSink
{
    std::vector<std::pair<CNode*, unsigned char>> m_Events;
    void OnEvent(CNode* node, unsigned char event, void* payload) { m_Events.emplace_back(node, event); }
};
} // namespace

// Parent and Grand are both tickable. Grand also has a render object and a repeating timer, so the
// release can be checked against each of these.
TEST_F(NodeTest, DestructionGoesThroughTheQueueWithTheWholeSubtree)
{
    CProbeNode* parent = Probe("Parent");
    CProbeNode* child = Probe("Child", parent);
    CProbeNode* grand = Probe("Grand", child);
    Probe("Sibling", parent);
    parent->SetTickable(true);
    grand->SetTickable(true);
    grand->m_WantsRenderObject = true;
    grand->AddTimer(3, 1.0f, 1.0f);
    World()->AddNodeToRoot(parent);
    Tick();
    ASSERT_EQ(World()->GetTickableList().size(), 2u);

    SEventSink sink;
    World()->SetContentParent(parent);
    child->GetEventListener(CNode::NE_Released)->Connect(&sink, &SEventSink::OnEvent);
    GInput->m_FocusComponent = grand;

    child->Destroy();
    // A second Destroy changes nothing: the node is only marked, and it is hidden at once.
    child->Destroy();
    EXPECT_TRUE(child->IsMarkedToDestroy());
    EXPECT_FALSE(child->IsVisible());
    EXPECT_EQ(parent->GetNumChildren(), 2u) << "nothing happens before the release";

    // The release removes Child and Grand together. That drops Grand's tick entry, timer and
    // render object, clears the focus that pointed at Grand, and sends NE_Released once despite
    // the two Destroy calls.
    CObject::ReleaseDestroyedObjects();
    EXPECT_EQ(Names(parent), (std::vector<std::string>{"Sibling"}));
    EXPECT_EQ(World()->GetTickableList().size(), 1u);
    EXPECT_TRUE(World()->GetTimers().empty());
    EXPECT_EQ(m_Renderer.m_Live, 0);
    EXPECT_EQ(GInput->m_FocusComponent, nullptr) << "the input forgets a released node";
    ASSERT_EQ(sink.m_Events.size(), 1u);
    EXPECT_EQ(sink.m_Events[0].second, CNode::NE_Released);

    // A node destroyed before it was initialized leaves the pending list.
    CProbeNode* early = Probe("Early");
    World()->AddNodeToRoot(early);
    EXPECT_EQ(World()->GetPendingNodes().size(), 1u);
    early->Destroy();
    CObject::ReleaseDestroyedObjects();
    EXPECT_TRUE(World()->GetPendingNodes().empty());

    // Destroying the content parent leaves the world without one, not with a stale pointer.
    parent->Destroy();
    CObject::ReleaseDestroyedObjects();
    EXPECT_EQ(World()->GetContentParent(), nullptr);
}

TEST_F(NodeTest, ScriptSectionsBecomeActionQueues)
{
    CProbeNode* node = Probe("Scripted");
    // Sections start with a bracketed name. Text after the closing bracket on the header line,
    // such as {W:2}, is not part of the body. The last header has no newline after it.
    node->m_QuillScript = "[ON_INIT]\nFade:1,0\n  \nWait:0.5 \r\n\n[ON_SWITCH_ON]{W:2}\nMsg:On\n[NO_NEWLINE]";
    CNode* holder = Probe("Holder");
    World()->AddNodeToRoot(node);
    World()->AddNodeToRoot(holder);
    Tick();

    struct Case
    {
        const char* section;
        bool runs;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // Trailing blanks of the body go; lines are not trimmed.
        {"ON_INIT", true, {"Fade:1,0", "  ", "Wait:0.5"}},
        {"ON_SWITCH_ON", true, {"Msg:On"}},
        {"MISSING", false, {}},
        {"NO_NEWLINE", false, {}}, // a header without a following line runs nothing
    };
    for (const Case& c : cases)
    {
        // Cleared each pass so that index 0 is this section's queue.
        m_Actions.m_Queues.clear();
        node->ExecuteQuillScript(c.section, nullptr, false);
        ASSERT_EQ(m_Actions.m_Queues.size(), c.runs ? 1u : 0u) << c.section;
        if (!c.runs)
            continue;
        EXPECT_EQ(m_Actions.m_Queues[0].m_Lines, c.lines) << c.section;
        EXPECT_EQ(m_Actions.m_Queues[0].m_Owner, node);
        EXPECT_EQ(m_Actions.m_Queues[0].m_Parent, Root()) << "no content parent: the root";
    }

    // Rate limit: two seconds of game time per node.
    m_Actions.m_Queues.clear();
    // The ON_SWITCH_ON case above already ran for this node, so the node-local two-second limit
    // blocks this call. Twin's first run is not limited.
    node->ExecuteQuillScript("ON_SWITCH_ON", nullptr, false); // within 2 s of the run above
    EXPECT_TRUE(m_Actions.m_Queues.empty());
    CProbeNode* twin = Probe("Twin");
    twin->m_QuillScript = node->m_QuillScript;
    twin->ExecuteQuillScript("ON_SWITCH_ON", nullptr, false);
    EXPECT_EQ(m_Actions.m_Queues.size(), 1u) << "another node has its own limit";
    // 121 ticks pass the two seconds, so the node may run the section again.
    Ticks(121);
    node->ExecuteQuillScript("ON_SWITCH_ON", nullptr, false);
    EXPECT_EQ(m_Actions.m_Queues.size(), 2u);
    twin->Destroy();

    // Run now: the runner ticks once with a zero step before the call returns; a content parent
    // receives the runner.
    World()->SetContentParent(holder);
    m_Actions.m_Queues.clear();
    // With runNow set, the runner ticks once with a zero step before the call returns. The holder
    // is given the runner as its action.
    node->ExecuteQuillScript("ON_INIT", holder, true);
    ASSERT_EQ(m_Actions.m_Queues.size(), 1u);
    EXPECT_EQ(m_Actions.m_Queues[0].m_Parent, holder);
    EXPECT_EQ(m_Actions.m_Queues[0].m_Target, holder);
    EXPECT_EQ(static_cast<CRunnerNode*>(m_Actions.m_Queues[0].m_Runner)->m_Ticks, (std::vector<float>{0.0f}));
    EXPECT_EQ(holder->GetAction(), m_Actions.m_Queues[0].m_Runner);

    CNode* empty = Probe("Empty");
    empty->ExecuteQuillScript("ON_INIT", nullptr, true);
    EXPECT_EQ(m_Actions.m_Queues.size(), 1u) << "an empty script runs nothing";
    empty->Destroy();
}

TEST_F(NodeTest, ScriptsRunOnInitWhenNodesStartPlaying)
{
    CProbeNode* before = Probe("Before");
    // The script is set before the node joins the world. While editing, that adds nothing to the
    // action queues.
    before->m_QuillScript = "[ON_INIT]\nA\n";
    World()->AddNodeToRoot(before);
    Tick();
    EXPECT_TRUE(m_Actions.m_Queues.empty()) << "nothing plays while editing";

    m_Game->OnPlay(false);
    ASSERT_EQ(m_Actions.m_Queues.size(), 1u);
    EXPECT_EQ(m_Actions.m_Queues[0].m_Owner, before);

    CProbeNode* later = Probe("Later");
    later->m_QuillScript = "[ON_INIT]\nB\n";
    // A node added after play starts gets its play call and its ON_INIT run during the next Tick's
    // initialization.
    World()->AddNodeToRoot(later);
    g_Calls.clear();
    Tick();
    ASSERT_EQ(m_Actions.m_Queues.size(), 2u);
    EXPECT_EQ(m_Actions.m_Queues[1].m_Lines, (std::vector<std::string>{"B"}));
    EXPECT_NE(std::find(g_Calls.begin(), g_Calls.end(), "Later:play"), g_Calls.end());
}

TEST_F(NodeTest, CloningCopiesTheSubtreeAndUnmarksTemplates)
{
    CProbeNode* source = Probe("Source");
    // Any node with a group is treated as a template, and in play it stays hidden.
    source->m_Group = "Templates";
    source->m_Value = 42;
    source->CreateTransform()->SetPosition(Vector3(1, 2, 3));
    CProbeNode* first = Probe("First", source);
    CProbeNode* second = Probe("Second", source);
    second->m_Peer = first;
    World()->AddNodeToRoot(source);
    m_Game->OnPlay(false);
    Tick();
    EXPECT_FALSE(source->IsVisible()) << "template nodes never show in play";

    // The copy gets its own transform, owned by the clone. The Second-to-First peer link is
    // redirected to the copied children. The group is cleared, so after a Tick the copy is
    // visible.
    CNode* clone = World()->CloneNode(source);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, source);
    EXPECT_FALSE(clone->m_Group) << "the copy of a template is no template";
    EXPECT_EQ(static_cast<CProbeNode*>(clone)->m_Value, 42);
    ASSERT_NE(clone->GetTransform(), nullptr);
    EXPECT_NE(clone->GetTransform(), source->GetTransform());
    EXPECT_EQ(clone->GetTransform()->GetOwner(), clone);
    ASSERT_EQ(clone->GetNumChildren(), 2u);
    EXPECT_EQ(static_cast<CProbeNode*>(clone->GetChild(1))->m_Peer, clone->GetChild(0))
        << "inner references follow the copy";
    Tick();
    EXPECT_TRUE(clone->IsVisible());
    EXPECT_EQ(clone->GetTransform()->GetWorldPosition(), Vector3(1, 2, 3));
}

TEST_F(NodeTest, TimersFireByGameTime)
{
    CProbeNode* node = Probe("Timed");
    World()->AddNodeToRoot(node);
    Tick();
    // The second argument is the delay. The third is the interval: -1 fires once, 0 every tick,
    // and a positive value repeats.
    node->AddTimer(1, 0.05f, -1.0f); // once, after 0.05 s
    node->AddTimer(2, 0.0f, 0.0f);   // every tick
    node->AddTimer(3, 0.0f, 0.1f);   // every 0.1 s, first after 0.1 s
    EXPECT_TRUE(node->HasFlag(CNode::NF_HasTimers));
    // 12 ticks of 0.01 s make 0.12 s. Timer 1 fires once at 0.05, timer 2 on each of the 12 ticks,
    // and timer 3 once at 0.1 (its next firing would be 0.2).
    Ticks(12, 0.01f);

    auto count = [&](unsigned short id) { return std::count(node->m_Timers.begin(), node->m_Timers.end(), id); };
    EXPECT_EQ(count(1), 1);
    EXPECT_EQ(count(2), 12);
    EXPECT_EQ(count(3), 1);

    node->RemoveTimer(2);
    node->RemoveTimer(3);
    const size_t fired = node->m_Timers.size();
    Tick();
    // Timer 1 has fired and the other two are removed, so this tick records nothing and the world
    // keeps no timers.
    EXPECT_EQ(node->m_Timers.size(), fired);
    EXPECT_TRUE(World()->GetTimers().empty());

    // The last one-shot timer clears the node's timer bit.
    node->AddTimer(9, 0.01f, -1.0f);
    Ticks(2);
    EXPECT_FALSE(node->HasFlag(CNode::NF_HasTimers));
}

TEST_F(NodeTest, TimerCallbacksMayRemoveTimersAndDestroyNodes)
{
    CProbeNode* a = Probe("A");
    CProbeNode* b = Probe("B");
    World()->AddNodeToRoot(a);
    World()->AddNodeToRoot(b);
    Tick();
    a->AddTimer(1, 0.0f, 0.0f);
    b->AddTimer(1, 0.0f, 0.0f);
    b->AddTimer(2, 0.0f, -1.0f);
    // A's tick destroys B: its timers go with it at the release.
    a->SetTickable(true);
    // The lambda runs in A's tick and destroys B. B's two timers leave with B at the release.
    a->m_OnTick = [](CProbeNode* self) {
        if (CNode* b = GWorld->GetRootNode()->FindChildByName("B"))
            b->Destroy();
    };
    Tick();
    Tick();
    // Only A's every-tick timer remains. It fired on each of the two ticks.
    EXPECT_EQ(World()->GetTimers().size(), 1u);
    EXPECT_EQ(a->m_Timers.size(), 2u);
}
