// Widgets drawn end to end through the renderer into an offscreen GL context and driven through the
// real input queue: a carousel of coloured covers dragged to the next one, and a list scrolled by a
// drag. Checked by the colours found where the items are and where they are not.
#include "GuiTestSupport.h"

#include "drawables/SpriteNode.h"
#include "gui/CoverFlowNode.h"
#include "gui/ListCtrlNode.h"
#include "render/GfxDriver.h"
#include "render/Renderer.h"
#include "scene/Input.h"
#include "tests/support/FakeSystemServices.h"
#include "tests/support/TestHost.h"

namespace
{
using namespace InputAction;

struct Pixel
{
    int r, g, b;
};

class WidgetPixelTest : public ::testing::Test
{
protected:
    // A 4:3 window half the reference size: one pixel is two reference units.
    static constexpr int W = 512, H = 384;

    void SetUp() override
    {
        m_System = std::make_unique<CFakeSystemServices>(float(W), float(H));
        m_Host = CreateTestHost(W, H, true);
        if (m_Host->CreateWindow({0, 0, W, H}) != EHostCreate::Ok || !m_Host->HasPixels())
            GTEST_SKIP() << "no offscreen OpenGL context on this machine; the widget pixel tests need one";
        m_Renderer = std::make_unique<CRenderer>(&HostLookup, m_Host.get());
        ASSERT_TRUE(m_Renderer->CanDraw());
        m_Renderer->Initialize();
        m_Renderer->SetViewportLayout(1024, 768, 0, 0, W, H);
        m_Renderer->CreateStandardRenderPasses();
        m_Input = std::make_unique<CInput>();
        GInput = m_Input.get();
        m_Game = std::make_unique<CGame>();
        m_Game->OnPlay(false);
    }
    void TearDown() override
    {
        m_Game.reset();
        CObject::ReleaseDestroyedObjects();
        GInput = nullptr;
        m_Input.reset();
        m_Renderer.reset();
        CObject::ReleaseDestroyedObjects();
        if (m_Host)
            m_Host->DestroyWindow();
        m_Host.reset();
        m_System.reset();
    }

    // An untextured square of `size` reference units, centred on its position.
    CSpriteNode* Square(const std::string& name, float size, const Color& color, CNode* parent)
    {
        auto* sprite = MakeNode<CSpriteNode>(name);
        sprite->m_RenderPasses = RPASS_GUI_2D;
        sprite->m_Size = Vector2(size, size);
        sprite->m_Color = color;
        parent->AddChild(sprite);
        return sprite;
    }
    void Frame(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
            RunFrame(*m_Game, 1.0f / 60.0f, m_Input.get());
        m_Renderer->BeginRender();
        m_Renderer->RenderAllPasses();
        m_Renderer->EndRender();
        m_Frame.assign(size_t(W) * H * 4, 0);
        GfxDriver->ReadPixels(0, 0, W, H, Gfx::RGBA, Gfx::UnsignedByte, m_Frame.data());
    }
    // Input in window pixels, as the window raises it.
    void Press(int x, int y)
    {
        GInput->m_MousePos = Vector3(float(x), float(y), 0.0f);
        GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, IA_Press, GInput->m_MousePos));
        Frame();
    }
    void Move(int dx, int dy)
    {
        const Vector3 delta(float(dx), float(dy), 0.0f);
        GInput->m_MousePos += delta;
        GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, IA_Move, delta));
        Frame();
    }
    void Release()
    {
        GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, IA_Release, GInput->m_MousePos));
        Frame();
    }
    // The pixel at reference point (x, y).
    Pixel At(int x, int y) const
    {
        const unsigned char* p = &m_Frame[(size_t(H - 1 - y / 2) * W + size_t(x / 2)) * 4];
        return {p[0], p[1], p[2]};
    }
    static bool Red(const Pixel& p) { return p.r > 150 && p.g < 60 && p.b < 60; }
    static bool Green(const Pixel& p) { return p.g > 150 && p.r < 60 && p.b < 60; }
    static bool Blue(const Pixel& p) { return p.b > 150 && p.r < 60 && p.g < 60; }
    static bool Dark(const Pixel& p) { return p.r + p.g + p.b < 40; }

    std::unique_ptr<CFakeSystemServices> m_System;
    std::unique_ptr<IHeadlessHost> m_Host;
    std::unique_ptr<CRenderer> m_Renderer;
    std::unique_ptr<CInput> m_Input;
    std::unique_ptr<CGame> m_Game;
    std::vector<unsigned char> m_Frame;
};
} // namespace

TEST_F(WidgetPixelTest, DraggedCarouselBringsTheNextCoverToTheCentre)
{
    auto* flow = MakeNodeAt<CCoverFlowNode>("Covers", Vector3(512, 384, 0));
    flow->m_RenderPasses = RPASS_GUI_2D;
    flow->m_Orientation = OR_Horizontal;
    flow->m_SlideRect = FRect(-400, -100, 800, 200);
    CFSlot entry, left, centre, right;
    entry.m_Position = Vector3(-400, 0, 0);
    entry.m_Alpha = 0.0f;
    left.m_Position = Vector3(-250, 0, 0);
    centre.m_Selected = true;
    right.m_Position = Vector3(250, 0, 0);
    flow->m_Slots = {entry, left, centre, right};
    Square("Red", 100, Color(1, 0, 0, 1), flow);
    Square("Green", 100, Color(0, 1, 0, 1), flow);
    Square("Blue", 100, Color(0, 0, 1, 1), flow);
    AddToWorld({flow});
    Frame(2);
    EXPECT_TRUE(Red(At(512, 384))) << "the first cover is centred";
    EXPECT_TRUE(Green(At(762, 384))) << "the second waits on the right";
    EXPECT_TRUE(Dark(At(262, 384))) << "nothing before the first";

    // 250 reference units to the left is 125 window pixels; 100 units of drag are one cover.
    Press(256, 192);
    Move(-60, 0);
    Frame(30);
    Release();
    Frame(240);
    EXPECT_EQ(flow->GetSelectedIndex(), 1);
    EXPECT_TRUE(Green(At(512, 384))) << "the second cover came to the centre";
    EXPECT_TRUE(Red(At(262, 384))) << "the first moved to the left slot";
    EXPECT_TRUE(Blue(At(762, 384)));
}

TEST_F(WidgetPixelTest, ListDrawsOnlyTheRowsInItsWindow)
{
    auto* list = MakeNodeAt<CListCtrlNode>("List", Vector3(100, 100, 0));
    list->m_RenderPasses = RPASS_GUI_2D;
    list->m_Rect = IRect(0, 0, 200, 150);
    list->m_ItemRect = IRect(0, 0, 200, 100);
    list->m_CenterItem = true;
    const Color colors[] = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1)};
    for (const Color& color : colors)
        Square("Row", 100, color, list);
    AddToWorld({list});
    Frame(2);
    // Rows of 100 centred in their slots: red at y 100..200 (x 150..250), green from 200 (partly in the
    // 150 high window, drawn whole: the renderer has no scissor yet); the third row lies outside.
    EXPECT_TRUE(Red(At(200, 150)));
    EXPECT_TRUE(Green(At(200, 230)));
    EXPECT_TRUE(Dark(At(200, 330))) << "the third row is not drawn";

    // Dragging up 150 units (75 window pixels) scrolls to the end: green and blue show, red is gone.
    Press(100, 100);
    Move(0, -75);
    Frame(30);
    Release();
    Frame(2);
    EXPECT_FLOAT_EQ(list->GetScrollPosition(), 150.0f);
    EXPECT_FALSE(Red(At(200, 60))) << "the first row is hidden";
    EXPECT_TRUE(Green(At(200, 110)));
    EXPECT_TRUE(Blue(At(200, 200)));
}
