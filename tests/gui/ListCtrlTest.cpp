// The scrolling list through the real input queue: scroll range, drag, flick inertia, lazy layout with
// clipping and the scroll bar, taps that select, and lists without items.
#include "GuiTestSupport.h"

#include "gui/ListCtrlNode.h"
#include "render/RenderObject.h"
#include "scene/Input.h"

#include <cmath>

namespace
{
using namespace InputAction;

class ListCtrlTest : public PointerFixture
{
protected:

    // A vertical list at (100, 100) with a 200 x 100 window and `items` rows 20 high.
    CListCtrlNode* AddList(int items)
    {
        CListCtrlNode* list = MakeNodeAt<CListCtrlNode>("List", Vector3(100, 100, 0));
        list->m_RenderPasses = TestPass::GUI2D;
        list->m_Rect = IRect(0, 0, 200, 100);
        list->m_ItemRect = IRect(0, 0, 200, 20);
        // Rows without transforms: the list gives them theirs.
        for (int i = 0; i < items; ++i)
            list->AddChild(MakeNode<CNode>("Row" + std::to_string(i)));
        list->GetEventListener(CNode::NE_ValueChanged)->Connect(this, &ListCtrlTest::OnEvent);
        AddToWorld({list});
        Step();
        return list;
    }
    void OnEvent(CNode*, unsigned char event, void* payload) { m_Selections.push_back(*static_cast<int*>(payload)); }

    std::vector<int> m_Selections;
};
} // namespace

TEST_F(ListCtrlTest, DragScrollsWithinTheRangeOfTheItems)
{
    struct Case
    {
        int items;
        float dragY;
        float scroll;
    };
    const Case cases[] = {
        {5, -80, 0},    // five rows fill the window exactly: nothing to scroll
        {10, -30, 30},  // dragging up scrolls on
        {10, -500, 100}, // up to the last row at the bottom
        {10, 60, 0},    // never before the first
        {0, -50, 0},    // no rows
    };
    for (const Case& c : cases)
    {
        CListCtrlNode* list = AddList(c.items);
        EXPECT_FLOAT_EQ(list->GetTotalLength(), 20.0f * float(c.items));
        SlowDrag(Vector3(150, 150, 0), Vector3(0, c.dragY, 0));
        EXPECT_FLOAT_EQ(list->GetScrollPosition(), c.scroll) << c.items << " rows, " << c.dragY;
        list->Destroy();
        Step();
    }
}

TEST_F(ListCtrlTest, FlickVelocityHalvesInAboutHalfASecondAndStops)
{
    CListCtrlNode* list = AddList(400);
    Press(Vector3(150, 190, 0));
    for (int i = 0; i < 4; ++i)
        Move(Vector3(0, -20, 0));
    Release();
    const float start = list->GetVelocity();
    ASSERT_GT(start, 20.0f) << "an upward flick scrolls on";

    // 1 - 1.5 / 60 per tick: half after 28 ticks (0.46 s).
    Step(27);
    EXPECT_GT(list->GetVelocity(), start * 0.5f);
    Step(1);
    EXPECT_LE(list->GetVelocity(), start * 0.5f);
    EXPECT_NEAR(list->GetVelocity(), start * 0.5f, start * 0.02f);
    const float coasting = list->GetScrollPosition();
    EXPECT_GT(coasting, 80.0f) << "the flick carried the list past the drag";

    Step(600);
    EXPECT_EQ(list->GetVelocity(), 0.0f) << "below 2 it stops";
    const float rest = list->GetScrollPosition();
    Step(10);
    EXPECT_EQ(list->GetScrollPosition(), rest);

    // A press on a moving list stops it, and is no tap.
    Press(Vector3(150, 190, 0));
    for (int i = 0; i < 4; ++i)
        Move(Vector3(0, -20, 0));
    Release();
    ASSERT_GT(list->GetVelocity(), 10.0f);
    Press(Vector3(150, 150, 0));
    EXPECT_EQ(list->GetVelocity(), 0.0f);
    Release();
    EXPECT_TRUE(m_Selections.empty());
}

TEST_F(ListCtrlTest, LaysOutOnlyTheVisibleRowsAndSizesTheScrollBar)
{
    CListCtrlNode* list = AddList(10);
    for (unsigned i = 0; i < 10; ++i)
        ASSERT_NE(list->GetChild(i)->GetTransform(), nullptr) << "row " << i;
    EXPECT_EQ(list->GetFirstVisibleItem(), 0);
    EXPECT_EQ(list->GetLastVisibleItem(), 4);
    SlowDrag(Vector3(150, 150, 0), Vector3(0, -30, 0));
    ASSERT_FLOAT_EQ(list->GetScrollPosition(), 30.0f);
    // Rows 1 (partly) to 6 (partly) show, at their offsets less the scroll; the rest are hidden.
    EXPECT_EQ(list->GetFirstVisibleItem(), 1);
    EXPECT_EQ(list->GetLastVisibleItem(), 6);
    for (unsigned i = 0; i < 10; ++i)
        EXPECT_EQ(list->GetChild(i)->IsShown(), i >= 1 && i <= 6) << "row " << i;
    EXPECT_FLOAT_EQ(list->GetChild(1)->GetTransform()->GetPosition().y, -10.0f);
    EXPECT_FLOAT_EQ(list->GetChild(6)->GetTransform()->GetPosition().y, 90.0f);
    ASSERT_NE(list->GetChild(3)->GetScissorRect(), nullptr);
    const FRect clip = *list->GetChild(3)->GetScissorRect();
    EXPECT_FLOAT_EQ(clip.x, 100.0f);
    EXPECT_FLOAT_EQ(clip.y, 100.0f);
    EXPECT_FLOAT_EQ(clip.width, 199.0f);
    EXPECT_FLOAT_EQ(clip.height, 99.0f);

    // The bar: half the window long (100 of 200), a ratio of the scroll down, right of the window.
    const auto& bar = list->GetScrollBar().GetVertices();
    ASSERT_EQ(bar.size(), 4u);
    EXPECT_FLOAT_EQ(bar[0].x, 200.0f);
    EXPECT_FLOAT_EQ(bar[1].x, 202.0f);
    EXPECT_FLOAT_EQ(bar[0].y, 15.0f);
    EXPECT_FLOAT_EQ(bar[3].y, 65.0f);
    ASSERT_EQ(list->GetRenderObjects().size(), 1u);
    EXPECT_EQ(list->GetRenderObjects()[0]->m_Vertices, bar.data());

    // A list that fits has a bar of no size.
    CListCtrlNode* small = AddList(4);
    const auto& none = small->GetScrollBar().GetVertices();
    ASSERT_EQ(none.size(), 4u);
    EXPECT_FLOAT_EQ(none[0].y, none[3].y);
}

TEST_F(ListCtrlTest, TapsSelectEnabledRows)
{
    CListCtrlNode* list = AddList(10);
    list->SetItemEnabled(2, false);
    struct Case
    {
        float y;
        int selection;
        size_t events;
    };
    const Case cases[] = {{105, 0, 1}, {135, 1, 2}, {145, 1, 2}, {150, 1, 2}, {199, 4, 3}, {205, 4, 3}};
    for (const Case& c : cases)
    {
        Press(Vector3(150, c.y, 0));
        Release();
        EXPECT_EQ(list->GetSelection(), c.selection) << c.y;
        EXPECT_EQ(m_Selections.size(), c.events) << c.y;
    }
    // A row given more room moves the ones after it.
    list->SetItemRect(0, 0, 200, 60);
    Step();
    Press(Vector3(150, 165, 0));
    Release();
    EXPECT_EQ(list->GetSelection(), 1);
    m_Log.Clear();
    list->SetItemEnabled(99, true);
    EXPECT_TRUE(m_Log.Contains("no item 99"));
}
