// Widgets driven through the real input queue: input areas (press and click), the slider (values at
// and past the ends), and the cover flow (drag, flick, settling, taps, its change event and sound).
#include "GuiTestSupport.h"

#include "gui/CoverFlowNode.h"
#include "gui/GuiSounds.h"
#include "gui/InputAreaNode.h"
#include "gui/ListCtrlNode.h"
#include "gui/SliderNode.h"
#include "gui/UIFormatterNode.h"
#include "logic/ActionManager.h"
#include "scene/Input.h"
#include "scene/World.h"

#include <cmath>
#include <limits>

namespace
{
using namespace InputAction;

// Drives the GUI widgets (input areas, sliders and cover flows) through the pointer fixture's
// Press, Move, Release, SlowDrag and Step helpers, then checks positions, values and recorded
// events. Each test builds its nodes, connects WidgetTest::OnEvent to the events it cares about
// through Listen, and adds the nodes to the world. OnEvent appends one SEventRecord per fired
// event to m_Events, copying the payload for sliders and for cover-flow value changes. SetUp
// installs m_Sounds as the GUI sound sink, so played sample names collect in m_Played. Tests clear
// m_Events and m_Played just before the steps they measure, because setup and earlier steps fire
// events too.
struct SEventRecord
{
    // Built from GetName().c_str(), so it is a copy and stays readable after the node is
    // destroyed.
    std::string m_Node;
    unsigned char m_Event = 0;
    float m_Float = 0.0f; // a slider's value
    int m_Int = 0;        // a cover flow's clicked index
};

// Plays nothing: it keeps every requested sample name in call order, so tests compare counts and
// names.
struct SSoundRecorder : IGuiSounds
{
    std::vector<std::string> m_Played;
    void PlaySample(const std::string& name) override { m_Played.push_back(name); }
};

class WidgetTest : public PointerFixture
{
protected:
    void SetUp() override
    {
        PointerFixture::SetUp();
        // Installed after the base setup, so every widget a test creates finds the recorder.
        InstallGuiSounds(&m_Sounds);
    }
    void TearDown() override
    {
        // Removed before the base teardown so the installed pointer never outlives this fixture's
        // m_Sounds member.
        InstallGuiSounds(nullptr);
        PointerFixture::TearDown();
    }


    // Every listened event of every node lands in the one shared m_Events, so tests tell records
    // apart by m_Event and m_Node.
    void Listen(CNode* node, unsigned char event) { node->GetEventListener(event)->Connect(this, &WidgetTest::OnEvent); }
    void OnEvent(CNode* node, unsigned char event, void* payload)
    {
        // Aggregate initialisation leaves m_Float and m_Int at 0 unless the checks below fill
        // them.
        SEventRecord record{node->GetName().c_str(), event};
        // A null payload is skipped, and the payload is read as an int only for a cover flow's
        // NE_ValueChanged; other events keep the zeros.
        if (node->IsA<CSliderNode>() && payload)
            record.m_Float = *static_cast<float*>(payload);
        if (node->IsA<CCoverFlowNode>() && payload && event == CNode::NE_ValueChanged)
            record.m_Int = *static_cast<int*>(payload);
        m_Events.push_back(record);
    }
    size_t CountEvents(unsigned char event) const
    {
        size_t count = 0;
        for (const SEventRecord& record : m_Events)
            count += record.m_Event == event;
        return count;
    }

    // A slider at (100, 50) with a track 200 long, a knob child and Range 0 .. 10.
    CSliderNode* AddSlider(bool withKnob = true)
    {
        CSliderNode* slider = MakeNodeAt<CSliderNode>("Slider", Vector3(100, 50, 0));
        slider->m_RenderPasses = TestPass::GUI2D;
        // The x scale is the track length: with the node at x 100 the tests treat the track as 100
        // to 300, so a press at 150 gives (150 - 100) / 200 * 10 = 2.5.
        slider->m_Transform->SetScale(Vector3(200, 20, 1));
        slider->m_Range = FloatRange{0.0f, 10.0f};
        if (withKnob)
            MakeNodeAt<CNode>("Knob", Vector3(), slider);
        // Connected before AddToWorld so events raised while the slider is added are recorded too.
        Listen(slider, CNode::NE_ValueChanged);
        AddToWorld({slider});
        return slider;
    }

    // A horizontal carousel at (500, 300) with `items` children and three slots 200 apart (the middle
    // one selected), input inside 600 x 200 around it.
    CCoverFlowNode* AddCoverFlow(int items)
    {
        CCoverFlowNode* flow = MakeNodeAt<CCoverFlowNode>("Flow", Vector3(500, 300, 0));
        flow->m_RenderPasses = TestPass::GUI2D;
        flow->m_Orientation = OR_Horizontal;
        // The rect is relative to the carousel's position, so input is taken for x 200 to 800 and
        // y 200 to 400.
        flow->m_SlideRect = FRect(-300, -100, 600, 200);
        CFSlot left, centre, right, beyond;
        left.m_Position = Vector3(-200, 0, 0);
        left.m_Alpha = 0.5f;
        centre.m_Selected = true;
        centre.m_Scale = 2.0f;
        centre.m_Layer = 5;
        right.m_Position = Vector3(200, 0, 0);
        right.m_Alpha = 0.5f;
        beyond.m_Position = Vector3(400, 0, 0);
        beyond.m_Alpha = 0.0f;
        // With the centre slot selected, CoverFlowPlacesItemsOnSlotsAndBetweenThem shows the
        // selected item on slot 1 and the next two on slots 2 and 3 at rest, while slot 0 gets no
        // item then.
        flow->m_Slots = {left, centre, right, beyond};
        // Items without transforms: the carousel gives them theirs.
        for (int i = 0; i < items; ++i)
            flow->AddChild(MakeNode<CNode>("Item" + std::to_string(i)));
        // Raw codes: the tests read 3 as a change of the centred item, and 2 and 6 as taps on the
        // centre and on a neighbour.
        for (unsigned char event : {2, 3, 6})
            Listen(flow, event);
        AddToWorld({flow});
        return flow;
    }

    SSoundRecorder m_Sounds;
    std::vector<SEventRecord> m_Events;
};
} // namespace

TEST_F(WidgetTest, InputAreaIsTheUnitSquareThroughItsTransform)
{
    CInputAreaNode* area = MakeNodeAt<CInputAreaNode>("Button", Vector3(100, 200, 0));
    area->m_RenderPasses = TestPass::GUI2D;
    area->m_Transform->SetScale(Vector3(160, 48, 1));
    Listen(area, CNode::NE_Press);
    Listen(area, CNode::NE_Click);
    CInputAreaNode* loose = MakeNode<CInputAreaNode>("NoTransform");
    loose->m_RenderPasses = TestPass::GUI2D;
    Listen(loose, CNode::NE_Press);
    AddToWorld({area, loose});
    // One step so the new nodes are in the world before the first press.
    Step();

    struct Case
    {
        Vector3 pointer;
        bool hit;
    };
    // The area is the unit square scaled 160 x 48 from (100, 200): (259, 247) hits, (99, 220) lies
    // left of it and (180, 249) below it. The node without a transform is never hit, not even at
    // (0.5, 0.5).
    const Case cases[] = {{Vector3(100, 200, 0), true},  {Vector3(259, 247, 0), true}, {Vector3(99, 220, 0), false},
                          {Vector3(180, 249, 0), false}, {Vector3(0, 0, 0), false},    {Vector3(0.5f, 0.5f, 0), false}};
    for (const Case& c : cases)
    {
        m_Events.clear();
        Press(c.pointer);
        Release();
        if (c.hit)
        {
            ASSERT_EQ(m_Events.size(), 2u) << c.pointer.x << "," << c.pointer.y;
            EXPECT_EQ(m_Events[0].m_Event, CNode::NE_Press);
            EXPECT_EQ(m_Events[1].m_Event, CNode::NE_Click);
            EXPECT_EQ(m_Events[0].m_Node, "Button");
        }
        else
            EXPECT_TRUE(m_Events.empty()) << c.pointer.x << "," << c.pointer.y;
    }

    // A press that wanders off before the release is a press, not a click.
    m_Events.clear();
    Press(Vector3(110, 210, 0));
    // The pointer ends at (210, 210), still inside the area, yet the move alone is enough to drop
    // the click.
    Move(Vector3(100, 0, 0));
    Release();
    ASSERT_EQ(m_Events.size(), 1u);
    EXPECT_EQ(m_Events[0].m_Event, CNode::NE_Press);
}

TEST_F(WidgetTest, InputAreaWithAScriptRunsItsClickSection)
{
    CppActionManager actions;
    CInputAreaNode* area = MakeNodeAt<CInputAreaNode>("Button", Vector3(100, 100, 0));
    area->m_RenderPasses = TestPass::GUI2D;
    area->m_Transform->SetScale(Vector3(50, 50, 1));
    // The ON_CLICK section hides the child named Flag, so the flag's visibility shows whether a
    // click reached the script.
    area->m_QuillScript = "[ON_CLICK]\nShow:@.Flag,false\n";
    area->AddChild(MakeNode<CNode>("Flag"));
    AddToWorld({area});
    Step();
    CNode* flag = area->FindChildByName("Flag");
    ASSERT_NE(flag, nullptr);
    EXPECT_TRUE(flag->IsShown());

    // A press that drags away is no click; a quick tap is.
    Press(Vector3(120, 120, 0));
    Move(Vector3(200, 0, 0));
    Release();
    // A few steps give the script time to run before the flag is checked.
    Step(3);
    EXPECT_TRUE(flag->IsShown());
    Press(Vector3(120, 120, 0));
    Release();
    Step(3);
    EXPECT_FALSE(flag->IsShown());
    // Destroyed and stepped so the node is released before the fixture tears down.
    area->Destroy();
    Step();
}

TEST_F(WidgetTest, SliderDragGivesValuesAlongTheTrackAndStopsAtTheEnds)
{
    CSliderNode* slider = AddSlider();
    CNode* knob = slider->GetChildren();
    EXPECT_FLOAT_EQ(knob->GetTransform()->GetPosition().x, 20.0f) << "Value 1 of 0 .. 10 is a tenth along the track";

    struct Case
    {
        float pressX, moveX;
        float value, knobX;
    };
    // The track runs from x 100 to 300.
    const Case cases[] = {
        {150, 0, 2.5f, 50},     // a quarter along
        {150, 500, 10, 200},    // dragged past the end
        {290, -400, 0, 0},      // dragged before the start
        {100, 0, 0, 0},         // the very start
        {300, 0, 10, 200},      // the very end
        {200, 40, 7, 140},      // pressed at the middle, moved on
    };
    // Last case traced: press at 200 and move 40 ends at 240, (240 - 100) / 200 * 10 = 7, and the
    // knob sits at 7 / 10 * 200 = 140.
    for (const Case& c : cases)
    {
        m_Events.clear();
        Press(Vector3(c.pressX, 55, 0));
        EXPECT_TRUE(slider->IsDragging());
        if (c.moveX != 0.0f)
            Move(Vector3(c.moveX, 30, 0)); // leaving the track sideways keeps the drag
        Release();
        EXPECT_FALSE(slider->IsDragging());
        EXPECT_FLOAT_EQ(slider->GetValue(), c.value) << c.pressX << " + " << c.moveX;
        EXPECT_FLOAT_EQ(knob->GetTransform()->GetPosition().x, c.knobX) << c.pressX << " + " << c.moveX;
        ASSERT_FALSE(m_Events.empty());
        // The last event's value must equal the final value, including when it is clamped at an
        // end.
        EXPECT_FLOAT_EQ(m_Events.back().m_Float, c.value) << "event 6 carries the value";
    }

    // Moves without a press on the slider do nothing.
    m_Events.clear();
    // The press lands outside the slider; the move then brings the pointer to (150, 55) on the
    // track, which must still not start a drag.
    Press(Vector3(600, 600, 0));
    Move(Vector3(-450, -545, 0));
    Release();
    EXPECT_TRUE(m_Events.empty());
}

TEST_F(WidgetTest, SliderClampsBadValuesAndSurvivesBadSetup)
{
    CSliderNode* slider = AddSlider();
    struct Case
    {
        float set, value;
        bool logged;
    };
    // Out-of-range inputs clamp to the nearer end and log "outside"; NaN falls to the range's
    // start, 0.
    const Case cases[] = {{5, 5, false}, {-3, 0, true}, {42, 10, true}, {std::numeric_limits<float>::quiet_NaN(), 0, true}};
    for (const Case& c : cases)
    {
        m_Log.Clear();
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->GetValue(), c.value) << c.set;
        EXPECT_EQ(m_Log.Contains("outside"), c.logged) << c.set;
        // The knob position must stay finite even after the NaN case.
        EXPECT_TRUE(std::isfinite(slider->GetChildren()->GetTransform()->GetPosition().x));
    }

    // An empty range and no knob: values stay finite and the drag does no harm.
    m_Log.Clear();
    CSliderNode* bare = MakeNodeAt<CSliderNode>("Bare", Vector3(100, 400, 0));
    bare->m_RenderPasses = TestPass::GUI2D;
    bare->m_Transform->SetScale(Vector3(200, 20, 1));
    // A zero-length range: the test expects the value to stay at 3 through a drag, with no
    // division blowing it up.
    bare->m_Range = FloatRange{3.0f, 3.0f};
    bare->m_Value = 3.0f;
    AddToWorld({bare});
    // The missing knob is reported as soon as the slider enters the world.
    EXPECT_TRUE(m_Log.Contains("no knob"));
    Press(Vector3(150, 410, 0));
    Move(Vector3(20, 0, 0));
    Release();
    EXPECT_FLOAT_EQ(bare->GetValue(), 3.0f);
}

TEST_F(WidgetTest, CoverFlowDragSettlesOnTheNearestItem)
{
    struct Case
    {
        float dragX;
        float rest;
        size_t changes; // event 3 and the sound: once per tick in which the centred item changed
    };
    // From item 2: 100 pixels of drag are one item (SlideScaler 1); dragging left scrolls forward.
    const Case cases[] = {{-30, 2, 0}, {-70, 3, 1}, {70, 1, 1}, {-170, 4, 1}, {-900, 4, 1}, {900, 0, 1}};
    for (const Case& c : cases)
    {
        CCoverFlowNode* flow = AddCoverFlow(5);
        flow->SelectItem(2);
        Step();
        m_Events.clear();
        m_Sounds.m_Played.clear();
        SlowDrag(Vector3(500, 300, 0), Vector3(c.dragX, 0, 0));
        // Enough steps for the carousel to finish settling.
        Step(240);
        EXPECT_FLOAT_EQ(flow->GetScrollPosition(), c.rest) << c.dragX;
        EXPECT_EQ(flow->GetSelectedIndex(), int(c.rest));
        EXPECT_EQ(CountEvents(3), c.changes) << c.dragX;
        EXPECT_EQ(m_Sounds.m_Played.size(), c.changes) << c.dragX;
        if (!m_Sounds.m_Played.empty())
        {
            EXPECT_EQ(m_Sounds.m_Played.front(), "cover_next");
        }
        // Each case builds a fresh carousel; destroying it keeps the next one alone under the
        // pointer.
        flow->Destroy();
        Step();
    }
}

TEST_F(WidgetTest, CoverFlowPlacesItemsOnSlotsAndBetweenThem)
{
    CCoverFlowNode* flow = AddCoverFlow(6);
    flow->SelectItem(2);
    Step();
    // At rest on item 2: items 2, 3 and 4 sit on the slots 1, 2 and 3; slot 0 only lets items in.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(flow->GetChild(unsigned(i))->IsShown(), i >= 2 && i <= 4) << "item " << i;
    const CNode* centre = flow->GetChild(2);
    EXPECT_FLOAT_EQ(centre->GetTransform()->GetPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(centre->GetTransform()->GetScale().x, 2.0f);
    EXPECT_EQ(centre->GetLayer(), 5);
    EXPECT_FLOAT_EQ(flow->GetChild(3)->GetTransform()->GetPosition().x, 200.0f);
    EXPECT_FLOAT_EQ(flow->GetChild(3)->GetTransparency(), 0.5f);

    // Held a quarter of the way to item 3: everything slid a quarter toward the previous slot.
    Press(Vector3(500, 300, 0));
    Move(Vector3(-25, 0, 0));
    // -25 pixels is a quarter item, so the centre item moved a quarter of the 200 to the left slot
    // (-50) and its scale went a quarter of the way from 2 toward the left slot's.
    EXPECT_FLOAT_EQ(flow->GetScrollPosition(), 2.25f);
    EXPECT_FLOAT_EQ(centre->GetTransform()->GetPosition().x, -50.0f);
    EXPECT_FLOAT_EQ(centre->GetTransform()->GetScale().x, 1.75f);
    EXPECT_EQ(centre->GetLayer(), 5) << "the layer follows the nearer slot";
    EXPECT_FLOAT_EQ(flow->GetChild(3)->GetTransform()->GetPosition().x, 150.0f);
    Release();
}

TEST_F(WidgetTest, CoverFlowFlickCoastsFartherThanTheDragAndStopsInRange)
{
    CCoverFlowNode* flow = AddCoverFlow(30);
    Step();
    m_Events.clear();
    // Quick moves and an immediate release: the queue adds a flick.
    Press(Vector3(700, 300, 0));
    for (int i = 0; i < 4; ++i)
        Move(Vector3(-40, 0, 0));
    const float dragged = flow->GetScrollPosition();
    // Four moves of -40 are 160 pixels, 1.6 items at 100 pixels per item.
    EXPECT_FLOAT_EQ(dragged, 1.6f);
    Release();
    // Checks the velocity is a real finite value before the range check below.
    EXPECT_GT(flow->GetVelocity(), -1e9f);
    EXPECT_LT(flow->GetVelocity(), -13.0f) << "the flick throws the carousel forward";
    Step(600);
    const float rest = flow->GetScrollPosition();
    EXPECT_GE(rest, 3.0f) << "it coasted beyond where the drag left it";
    EXPECT_LE(rest, 29.0f);
    EXPECT_FLOAT_EQ(rest, std::floor(rest)) << "and came to rest on an item";
    EXPECT_GE(CountEvents(3), 2u);

    // A press on the moving carousel only stops it: no tap.
    Press(Vector3(100, 100, 0));
    Release();
    flow->SelectItem(5);
    Step();
    Press(Vector3(700, 300, 0));
    for (int i = 0; i < 4; ++i)
        Move(Vector3(60, 0, 0));
    Release();
    Step();
    // Asserted so the following press really lands on a moving carousel.
    ASSERT_GT(flow->GetVelocity(), 13.0f);
    m_Events.clear();
    Press(Vector3(500, 300, 0));
    Release();
    EXPECT_EQ(CountEvents(2), 0u) << "stopping a moving carousel is no tap";
    EXPECT_EQ(CountEvents(6), 0u);
}

TEST_F(WidgetTest, CoverFlowTapsReportTheCentredOrANeighbouringItem)
{
    CCoverFlowNode* flow = AddCoverFlow(5);
    flow->SelectItem(1);
    Step(2);
    struct Case
    {
        float x;
        unsigned char event;
        int index;
    };
    // With item 1 selected at x 500, presses at 510 and 420 count as taps on the centred item
    // (event 2), while 690 and 330 report the right and left neighbours, indices 2 and 0.
    const Case cases[] = {{510, 2, 0}, {690, 6, 2}, {330, 6, 0}, {420, 2, 0}};
    for (const Case& c : cases)
    {
        m_Events.clear();
        Press(Vector3(c.x, 320, 0));
        Release();
        ASSERT_EQ(m_Events.size(), 1u) << c.x;
        EXPECT_EQ(m_Events[0].m_Event, c.event) << c.x;
        if (c.event == 6)
        {
            EXPECT_EQ(m_Events[0].m_Int, c.index) << c.x;
        }
    }
    EXPECT_EQ(flow->GetSelectedIndex(), 1) << "taps do not scroll";
}

TEST_F(WidgetTest, CoverFlowWithoutItemsOrSlotsDoesNoHarm)
{
    CCoverFlowNode* empty = AddCoverFlow(0);
    EXPECT_TRUE(m_Log.Contains("no items"));
    // A carousel without items has no selection and reports -1.
    EXPECT_EQ(empty->GetSelectedIndex(), -1);
    empty->SelectItem(3);
    empty->ScrollToItem(2);
    // None of these calls may move or crash an empty carousel.
    empty->Snap();
    Press(Vector3(500, 300, 0));
    Move(Vector3(-300, 0, 0));
    Release();
    Step(60);
    EXPECT_FLOAT_EQ(empty->GetScrollPosition(), 0.0f);
    EXPECT_TRUE(m_Events.empty());
    empty->Destroy();
    Step();

    m_Log.Clear();
    CCoverFlowNode* noSlots = MakeNodeAt<CCoverFlowNode>("NoSlots", Vector3(500, 300, 0));
    noSlots->m_RenderPasses = TestPass::GUI2D;
    noSlots->m_Orientation = OR_Horizontal;
    noSlots->m_SlideRect = FRect(-100, -100, 200, 200);
    for (int i = 0; i < 3; ++i)
        MakeNodeAt<CNode>("Item", Vector3(), noSlots);
    AddToWorld({noSlots});
    EXPECT_TRUE(m_Log.Contains("no slots"));
    SlowDrag(Vector3(500, 300, 0), Vector3(-150, 0, 0));
    Step(240);
    // -150 pixels is 1.5 items from item 0, which settles on item 2.
    EXPECT_FLOAT_EQ(noSlots->GetScrollPosition(), 2.0f) << "it still scrolls";
    for (CNode* item = noSlots->GetChildren(); item; item = item->GetNextSibling())
        EXPECT_FALSE(item->IsShown()) << "but has nowhere to show items";
}

TEST_F(WidgetTest, CoverFlowScrollsToATargetAndKeepsSelectItemQuiet)
{
    CCoverFlowNode* flow = AddCoverFlow(8);
    Step();
    m_Events.clear();
    flow->SelectItem(6);
    Step(2);
    EXPECT_EQ(flow->GetSelectedIndex(), 6);
    // SelectItem jumps straight to the item and raises no change event.
    EXPECT_EQ(CountEvents(3), 0u) << "a jump by SelectItem is not announced";

    flow->ScrollToItem(2);
    Step(300);
    EXPECT_FLOAT_EQ(flow->GetScrollPosition(), 2.0f);
    // From 6 down to 2 the centre passes items 5, 4, 3 and 2, one event each.
    EXPECT_EQ(CountEvents(3), 4u) << "each item passed on the way is";

    flow->SetRange(1, 4);
    flow->ScrollToItem(7);
    Step(300);
    // With SetRange(1, 4) a target of 7 ends at 3, one below the second argument.
    EXPECT_FLOAT_EQ(flow->GetScrollPosition(), 3.0f) << "the target stays below the range's end";
    // Dragging right scrolls backward; 900 pixels would pass 1, so the scroll stops there.
    SlowDrag(Vector3(500, 300, 0), Vector3(900, 0, 0));
    Step(300);
    EXPECT_FLOAT_EQ(flow->GetScrollPosition(), 1.0f) << "dragging stops at the range's start";
}

// Every reflected field of the widgets is registered: a header that misses the engine types' names
// silently loses Vector3, FRect and range properties, and scene sources could not set them.
TEST_F(WidgetTest, WidgetPropertiesAreAllRegistered)
{
    // Each entry pairs a reflected struct or class with the property names scene sources use.
    const std::pair<CStruct*, std::vector<const char*>> expected[] = {
        {CFSlot::GetStaticStruct(), {"Position", "Rotation", "Scale", "Alpha", "Layer", "Selected"}},
        {CCoverFlowNode::GetStaticClass(),
         {"Orientation", "SlideRect", "Slots", "ScrollRange", "SlideScaler", "UVSprite"}},
        {CSliderNode::GetStaticClass(), {"Orientation", "Value", "Range", "ButtonRadius"}},
        {CListCtrlNode::GetStaticClass(),
         {"Orientation", "Rect", "CenterItem", "ShowScrollBar", "ItemRect", "ClipChildren", "ClipOnlyHorizontal",
          "DragAndDrop"}},
        {CUIFormatterNode::GetStaticClass(), {"PositionAlign", "ScreenScaler", "SmallScreenMagnify", "SSMToPosRatio"}},
    };
    for (const auto& [structure, names] : expected)
        for (const char* name : names)
            EXPECT_NE(structure->FindProperty(CName(name)), nullptr) << structure->GetName().c_str() << "." << name;
}
