// Input: the queue and its replay, flicks, the input lock, focus, the world's hit testing by layer
// with press and click events, and the software cursor.
#include "SceneTestSupport.h"

namespace
{
using namespace InputAction;

class InputTest : public SceneFixture
{
protected:
    // The pointer is stored before the event is raised, so that Release() later reports the same
    // spot. Tests that skip Move therefore release exactly where they pressed.
    void Press(const Vector3& position)
    {
        GInput->m_MousePos = position;
        GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, IA_Press, position));
    }
    void Move(const Vector3& delta)
    {
        // The event carries only the delta while m_MousePos keeps the running total. After three
        // moves of (10, 0) from (100, 100), the pointer is at (130, 100), and that is where
        // Release() reports.
        GInput->m_MousePos += delta;
        GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, IA_Move, delta));
    }
    void Release()
    {
        GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, IA_Release, GInput->m_MousePos));
    }

    // A probe that receives input: in pass 1 (window coordinates), hit within `size` of `position`.
    CProbeNode* Target(const std::string& name, const Vector3& position, float size, short layer = 0,
                       unsigned short passes = 1)
    {
        CProbeNode* node = Probe(name);
        node->m_Layer = layer;
        node->m_Size = size;
        node->m_RenderPasses = passes;
        node->CreateTransform()->SetPosition(position);
        // Press and click both feed the one sink, so m_Sink.m_Events lists, in order, which target
        // took which pointer event.
        node->GetEventListener(CNode::NE_Press)->Connect(&m_Sink, &SSink::OnEvent);
        node->GetEventListener(CNode::NE_Click)->Connect(&m_Sink, &SSink::OnEvent);
        World()->AddNodeToRoot(node);
        return node;
    }

    // Actions the probe saw, in order.
    static std::vector<int> Actions(const CProbeNode* node)
    {
        std::vector<int> actions;
        for (const auto& input : node->m_Inputs)
            actions.push_back(input.first);
        return actions;
    }

    // Records the name of each node that emits press or click, along with the position it passed.
    // The payload is read as a Vector3 in that node's pass coordinates.
    struct SSink
    {
        std::vector<std::pair<std::string, unsigned char>> m_Events;
        std::vector<Vector3> m_Positions;
        void OnEvent(CNode* node, unsigned char event, void* payload)
        {
            m_Events.emplace_back(node->GetName().c_str(), event);
            m_Positions.push_back(*static_cast<Vector3*>(payload));
        }
    } m_Sink;
};
} // namespace

TEST_F(InputTest, FlicksComeFromTheRecentMovesOfThePress)
{
    // Placed at (-1000, -1000) with size 1, so no press here ever lands on it. Its m_Inputs still
    // record every raw action, which is what Actions() reads.
    CProbeNode* listener = Target("Listener", Vector3(-1000, -1000, 0), 1.0f);
    Tick();

    // Three quick moves of 10 and the release: the flick arrives before the release.
    Press(Vector3(100, 100, 0));
    Tick();
    for (int i = 0; i < 3; ++i)
    {
        Move(Vector3(10, 0, 0));
        Tick();
    }
    Release();
    Tick();
    EXPECT_EQ(Actions(listener), (std::vector<int>{IA_Press, IA_Move, IA_Move, IA_Move, IA_Flick, IA_Release}));
    // Each of the three moves was 10 in x, one tick apart. The flick is checked between 25 and 30
    // rather than exactly, while the press-to-release span and the drag sum are exact: 100 + 3 ×
    // 10 = 130.
    const Vector2 flick = GInput->m_Flick.m_Vector;
    EXPECT_GE(flick.x, 25.0f);
    EXPECT_LE(flick.x, 30.0f);
    EXPECT_EQ(flick.y, 0.0f);
    EXPECT_EQ(GInput->m_Flick.m_PressPosition, Vector2(100, 100));
    EXPECT_EQ(GInput->m_Flick.m_ReleasePosition, Vector2(130, 100));
    EXPECT_EQ(GInput->m_DragSum, Vector2(30, 0));

    struct Case
    {
        const char* what;
        Vector3 move;
        float pauseBeforeRelease;
        bool flick;
    };
    // The pause is turned into ticks at 60 a second, so 0.4 s is 24 ticks. Moves of 0.5 add up to
    // only 1.5 units. Each diagonal step of (5, -5) is about 7.07 long.
    const Case cases[] = {
        {"moves 0.4 s before the release", Vector3(10, 0, 0), 0.4f, false},
        {"moves too small", Vector3(0.5f, 0, 0), 0.0f, false},
        {"diagonal moves", Vector3(5, -5, 0), 0.0f, true},
    };
    for (const Case& c : cases)
    {
        // Cleared on every pass, so the count below covers only the current case's press.
        listener->m_Inputs.clear();
        Press(Vector3(100, 100, 0));
        Tick();
        for (int i = 0; i < 3; ++i)
        {
            Move(c.move);
            Tick();
        }
        Ticks(int(c.pauseBeforeRelease * 60.0f));
        Release();
        Tick();
        const std::vector<int> actions = Actions(listener);
        EXPECT_EQ(std::count(actions.begin(), actions.end(), int(IA_Flick)), c.flick ? 1 : 0) << c.what;
    }

    // A tap right after a flick gets no flick from the moves of the earlier press.
    listener->m_Inputs.clear();
    // All five events are raised with no tick between them, so one Tick replays the whole queue in
    // order. The second press must start its own move history, or it would flick again.
    Press(Vector3(100, 100, 0));
    Move(Vector3(20, 0, 0));
    Release();
    Press(Vector3(100, 100, 0));
    Release();
    Tick();
    EXPECT_EQ(Actions(listener), (std::vector<int>{IA_Press, IA_Move, IA_Flick, IA_Release, IA_Press, IA_Release}));
}

TEST_F(InputTest, TheInputLockDropsEverythingButReleases)
{
    CProbeNode* listener = Target("Listener", Vector3(-1000, -1000, 0), 1.0f);
    Tick();
    // The press happens before the lock. The move, second press and character typed during the
    // lock are dropped, but the release still arrives, so the pointer does not stay stuck down.
    Press(Vector3(10, 10, 0));
    Tick();
    GInput->LockInput(0.5f);
    EXPECT_TRUE(GInput->IsLocked());
    Move(Vector3(5, 0, 0));
    Press(Vector3(20, 20, 0));
    GInput->RaiseInputEvent(InputEvent('a', IA_Char, Vector3()));
    Release();
    Tick();
    EXPECT_EQ(Actions(listener), (std::vector<int>{IA_Press, IA_Release})) << "the press made before the lock ends";
    EXPECT_FALSE(GInput->m_Pressed);

    // 30 ticks at 60 a second cover the 0.5 s lock, so it has expired and the next press gets
    // through.
    Ticks(30);
    EXPECT_FALSE(GInput->IsLocked());
    Press(Vector3(20, 20, 0));
    Tick();
    EXPECT_EQ(Actions(listener).back(), IA_Press);
}

TEST_F(InputTest, PressesGoToTheTopmostHitNodeByLayerThenDepth)
{
    // Three overlapping targets; the deepest layer is hit last.
    CProbeNode* bottom = Target("Bottom", Vector3(50, 50, 0), 20.0f, 0);
    // The list is sorted by layer, highest first, and then by depth within a layer. Top (layer 5,
    // z 1) therefore comes before Middle (layer 5, z 0), and Elsewhere (layer 9) leads.
    CProbeNode* middle = Target("Middle", Vector3(50, 50, 0), 20.0f, 5);
    CProbeNode* top = Target("Top", Vector3(50, 50, 1), 20.0f, 5);
    CProbeNode* elsewhere = Target("Elsewhere", Vector3(500, 500, 0), 20.0f, 9);
    Tick();
    const auto& list = World()->GetInputableList();
    EXPECT_EQ(std::vector<CNode*>(list.begin(), list.end()),
              (std::vector<CNode*>{elsewhere, top, middle, bottom}));

    // Cleared so that g_Calls holds only the hit test's questions for this press.
    g_Calls.clear();
    // (55, 45) lies within 20 of (50, 50), so Bottom, Middle and Top all overlap it. Elsewhere is
    // asked first and misses, then Top takes the press and no one below is asked.
    Press(Vector3(55, 45, 0));
    Tick();
    ASSERT_EQ(m_Sink.m_Events.size(), 1u);
    EXPECT_EQ(m_Sink.m_Events[0], (std::pair<std::string, unsigned char>{"Top", CNode::NE_Press}));
    EXPECT_EQ(m_Sink.m_Positions[0], Vector3(55, 45, 0));
    EXPECT_EQ(GInput->GetLastClickedComponent(), top);
    EXPECT_TRUE(GInput->m_EventHandled);
    // Nodes are asked until one takes the event.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"Elsewhere:input 1", "Top:input 1"}));

    // A quick release over it clicks.
    Release();
    Tick();
    ASSERT_EQ(m_Sink.m_Events.size(), 2u);
    EXPECT_EQ(m_Sink.m_Events[1], (std::pair<std::string, unsigned char>{"Top", CNode::NE_Click}));

    // Hidden nodes take no part; the next one down gets the press.
    top->Show(false);
    Press(Vector3(55, 45, 0));
    Tick();
    EXPECT_EQ(m_Sink.m_Events.back().first, "Middle");
    Release();
    Tick();

    // A layer change re-sorts the list.
    bottom->SetLayer(10);
    Tick();
    EXPECT_EQ(list.front(), bottom);
}

TEST_F(InputTest, ClicksNeedAShortPressThatStaysPut)
{
    Target("Button", Vector3(50, 50, 0), 20.0f);
    Tick();
    struct Case
    {
        const char* what;
        int ticksHeld;
        Vector3 drag;
        bool clicks;
    };
    // Hold times are in 60 Hz ticks, so 30 is half a second. (6, 8) has length 10, which makes the
    // scaled drag 9 units; that one still clicks, while 20 units does not.
    const Case cases[] = {
        {"quick tap", 3, Vector3(), true},
        {"held half a second", 30, Vector3(), false},
        {"dragged 20 units", 3, Vector3(20, 0, 0), false},
        {"dragged 10 units", 3, Vector3(6, 8, 0) * 0.9f, true},
    };
    for (const Case& c : cases)
    {
        m_Sink.m_Events.clear();
        Press(Vector3(45, 45, 0));
        Ticks(c.ticksHeld);
        // In the zero-drag cases this still raises a move event, with a zero delta.
        Move(c.drag);
        Release();
        Tick();
        const bool clicked = std::count(m_Sink.m_Events.begin(), m_Sink.m_Events.end(),
                                        std::pair<std::string, unsigned char>{"Button", CNode::NE_Click}) == 1;
        EXPECT_EQ(clicked, c.clicks) << c.what;
    }
}

TEST_F(InputTest, PositionsAreConvertedPerPassAndTakingAnEventGivesFocus)
{
    // Pass 8 is offset by (100, 0): the window point (150, 50) is (50, 50) there.
    CProbeNode* gui = Target("Gui", Vector3(50, 50, 0), 10.0f, 0, 8);
    CProbeNode* world = Target("World", Vector3(150, 50, 0), 10.0f, 0, 1);
    // m_TakeInput makes Gui claim the press. That keeps World from hearing it and moves focus to
    // Gui.
    gui->m_TakeInput = true;
    Tick();
    Press(Vector3(150, 50, 0));
    Tick();
    ASSERT_FALSE(m_Sink.m_Events.empty());
    EXPECT_EQ(m_Sink.m_Events[0].first, "Gui");
    EXPECT_EQ(m_Sink.m_Positions[0], Vector3(50, 50, 0));
    EXPECT_EQ(GInput->m_FocusComponent, gui);
    EXPECT_TRUE(world->m_Inputs.empty()) << "handled before it";
    EXPECT_EQ(World()->FindNodeUnderMouse(), gui);

    // Moves reach the nodes at the current pointer position.
    Release();
    gui->m_TakeInput = false;
    gui->m_Inputs.clear();
    // From (150, 50) the pointer moves to (153, 54) in window coordinates. Pass 8 reports this as
    // (53, 54).
    Move(Vector3(3, 4, 0));
    Tick();
    ASSERT_FALSE(gui->m_Inputs.empty());
    EXPECT_EQ(gui->m_Inputs.back().first, IA_Move);
    EXPECT_EQ(gui->m_Inputs.back().second, Vector3(53, 54, 0));

    // Focus by event: every input node hears of it.
    GInput->RaiseInputEvent(InputEvent(0, IA_SetFocus, Vector3(), world));
    Tick();
    EXPECT_EQ(GInput->m_FocusComponent, world);
    EXPECT_EQ(gui->m_FocusTold, world);
    EXPECT_EQ(world->m_FocusTold, world);
    EXPECT_EQ(m_Renderer.m_FadeTarget, 0.0f);
    EXPECT_EQ(GInput->GetLastClickedComponent(), nullptr);

    // A focused node that goes is forgotten.
    world->Destroy();
    Tick();
    EXPECT_EQ(GInput->m_FocusComponent, nullptr);
}

TEST_F(InputTest, QueueLockedOrNotAndReset)
{
    CProbeNode* listener = Target("Listener", Vector3(-1000, -1000, 0), 1.0f);
    Tick();
    // With thread-safe input on, raised events wait in the queue, so the count is 1 until the next
    // Tick replays it.
    m_System.m_ThreadSafeInput = true;
    Press(Vector3(1, 1, 0));
    EXPECT_EQ(GInput->GetNumQueuedEvents(), 1u);
    Tick();
    EXPECT_EQ(Actions(listener), (std::vector<int>{IA_Press}));
    Release();
    // Reset drops the queued release before any Tick can replay it, and it also clears the pressed
    // state.
    GInput->Reset();
    Tick();
    EXPECT_EQ(Actions(listener), (std::vector<int>{IA_Press})) << "reset empties the queue";
    EXPECT_FALSE(GInput->m_Pressed);
}

namespace
{
// Registers itself as the resource services while it exists and records each texture name it is
// asked for.
struct SFakeTextures : IResourceServices
{
    SFakeTextures() { InstallResourceServices(this); }
    // Uninstalls in the destructor, so later tests go back to no resource services.
    ~SFakeTextures() override { InstallResourceServices(nullptr); }
    CResource* AcquireTexture(const std::string& name) override
    {
        m_Names.push_back(name);
        // Every acquire returns the same non-null pointer, which is the address of the name list.
        return reinterpret_cast<CResource*>(&m_Names);
    }
    std::vector<std::string> m_Names;
};
} // namespace

TEST_F(InputTest, SoftwareCursorFollowsDeltasWithinTheScreen)
{
    SFakeTextures textures;
    m_Game->m_CenterCursorOnPlay = true;
    m_Game->OnPlay(false);
    EXPECT_TRUE(textures.m_Names.empty()) << "no cursor textures without the software cursor";
    // Centering puts the cursor at (512, 384), which is half of a 1024×768 screen. The flag is
    // consumed by the first OnPlay.
    EXPECT_EQ(GInput->m_MousePos, Vector3(512, 384, 0));
    EXPECT_FALSE(m_Game->m_CenterCursorOnPlay);

    m_System.m_SoftwareCursor = true;
    m_Game->OnPlay(false);
    EXPECT_EQ(textures.m_Names, (std::vector<std::string>{"cursor_open", "cursor_grab"}));
    GInput->m_MousePos = Vector3(1000, 10, 0);
    GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, IA_Move, Vector3(100, -50, 0)));
    Tick();
    // (1000, 10) plus (100, -50) would be (1100, -40). The software cursor clamps x to 1024 + 32
    // and y to 0.
    EXPECT_EQ(GInput->m_MousePos, Vector3(1024 + 32, 0, 0));
    EXPECT_FALSE(m_Renderer.m_CursorDraws.empty());
    GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, IA_Press, GInput->m_MousePos));
    Tick();
    EXPECT_TRUE(m_Game->m_ButtonDown);
    GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, IA_Release, GInput->m_MousePos));
    Tick();
    EXPECT_FALSE(m_Game->m_ButtonDown);
}
