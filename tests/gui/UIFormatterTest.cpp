// The UI formatter: scale by screen size against the reference screen, placement by screen fractions,
// small-screen magnification, and re-running on property changes and "RefreshUI".
#include "GuiTestSupport.h"

#include "gui/UIFormatterNode.h"
#include "render/Viewport.h"
#include "scene/Game.h"
#include "tests/support/FakeSystemServices.h"

namespace
{
struct STabletServices : CFakeSystemServices
{
    bool m_Tablet = false;
    bool IsTablet() override { return m_Tablet; }
};

class UIFormatterTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_Render.m_GUI2D.m_Viewport = &m_Viewport;
    }
    void TearDown() override
    {
        m_Render.m_GUI2D.m_Viewport = nullptr;
        GuiFixture::TearDown();
    }

    // A formatter over a child whose transform starts at (10, 20) with scale 0.5.
    CUIFormatterNode* AddFormatter(const Vector2& align, const Vector2& scaler, float magnify = 1.0f,
                                   const Vector2& ratio = Vector2())
    {
        CUIFormatterNode* formatter = MakeNode<CUIFormatterNode>("Formatter");
        formatter->m_RenderPasses = TestPass::GUI2D;
        formatter->m_PositionAlign = align;
        formatter->m_ScreenScaler = scaler;
        formatter->m_SmallScreenMagnify = magnify;
        formatter->m_SSMToPosRatio = ratio;
        CNode* panel = MakeNodeAt<CNode>("Panel", Vector3(10, 20, 0), formatter);
        panel->GetTransform()->SetScale(Vector3(0.5f, 0.5f, 1.0f));
        AddToWorld({formatter});
        return formatter;
    }
    static const CTransform& Formatted(const CUIFormatterNode* formatter)
    {
        return *formatter->GetChildren()->GetTransform();
    }

    CViewport m_Viewport;
    STabletServices m_System;
};
} // namespace

TEST_F(UIFormatterTest, ScalesByTheScreenAgainstTheReferenceScreen)
{
    struct Case
    {
        Vector2 screen, scaler;
        float scaleX, scaleY;
    };
    const Case cases[] = {
        {{1024, 768}, {0, 1}, 1, 1},         // the reference screen: scale 1, whatever was authored
        {{2048, 1536}, {0, 1}, 2, 2},        // by height
        {{1280, 768}, {1, 0}, 1.25f, 1.25f}, // by width, uniform
        {{1280, 960}, {1, 1}, 1.25f, 1.25f}, // by width and by height
        {{2048, 768}, {0.5f, 1}, 1, 1},      // half the width factor
        {{2048, 960}, {1, 1}, 2, 1.25f},     // each axis its own
        {{2048, 1536}, {0, 0}, 0.5f, 0.5f},  // no scaler: the authored scale stays
    };
    for (const Case& c : cases)
    {
        m_Viewport.m_RefSize = c.screen;
        CUIFormatterNode* formatter = AddFormatter(Vector2(-1, -1), c.scaler);
        EXPECT_FLOAT_EQ(Formatted(formatter).GetScale().x, c.scaleX) << c.screen.x << "x" << c.screen.y;
        EXPECT_FLOAT_EQ(Formatted(formatter).GetScale().y, c.scaleY) << c.screen.x << "x" << c.screen.y;
        EXPECT_EQ(Formatted(formatter).GetPosition(), Vector3(10, 20, 0)) << "PositionAlign -1, -1 leaves it";
    }
}

TEST_F(UIFormatterTest, PlacesByScreenFractionsAndMagnifiesOnSmallScreens)
{
    m_Viewport.m_RefSize = Vector2(1280, 960);
    struct Case
    {
        bool tablet;
        Vector2 align, ratio;
        float magnify;
        Vector3 position;
        float scale;
    };
    const Case cases[] = {
        {false, {1, 0}, {0, 0}, 1, {1280, 0, 0}, 1.25f},
        {false, {0.5f, 0.5f}, {1, -1}, 2, {640, 480, 0}, 1.25f}, // magnification only on tablets
        {true, {0.5f, 0.5f}, {0, 0}, 1, {640, 480, 0}, 1.25f},
        // x: 0.2 * 1 * 1.5 = 0.3 from the left; y: 1 - 1 * (1 - 0.8) * 1.5 = 0.7, pushed from the bottom.
        {true, {0.2f, 0.8f}, {1, -1}, 1.5f, {384, 672, 0}, 1.875f},
    };
    for (const Case& c : cases)
    {
        m_System.m_Tablet = c.tablet;
        CUIFormatterNode* formatter = AddFormatter(c.align, Vector2(0, 1), c.magnify, c.ratio);
        const Vector3 position = Formatted(formatter).GetPosition();
        EXPECT_NEAR(position.x, c.position.x, 1e-3f) << c.align.x << "," << c.align.y;
        EXPECT_NEAR(position.y, c.position.y, 1e-3f) << c.align.x << "," << c.align.y;
        EXPECT_FLOAT_EQ(Formatted(formatter).GetScale().x, c.scale);
    }
}

TEST_F(UIFormatterTest, RunsAgainOnRefreshAndFallsBackToTheParent)
{
    m_Viewport.m_RefSize = Vector2(1024, 768);
    CUIFormatterNode* formatter = AddFormatter(Vector2(1, 1), Vector2(0, 1));
    EXPECT_EQ(Formatted(formatter).GetPosition(), Vector3(1024, 768, 0));

    m_Viewport.m_RefSize = Vector2(2048, 1536);
    m_Game->SendGlobalMessage("RefreshUI", 0);
    RunFrame(*m_Game, 1.0f / 60.0f);
    EXPECT_EQ(Formatted(formatter).GetPosition(), Vector3(2048, 1536, 0));
    EXPECT_FLOAT_EQ(Formatted(formatter).GetScale().x, 2.0f);

    // Without a child transform the parent is formatted; with neither, a log line and nothing else.
    CNode* parent = MakeNodeAt<CNode>("Parent", Vector3(5, 5, 0));
    CUIFormatterNode* inner = MakeNode<CUIFormatterNode>("Inner");
    inner->m_RenderPasses = TestPass::GUI2D;
    inner->m_PositionAlign = Vector2(0.25f, 0.5f);
    parent->AddChild(inner);
    AddToWorld({parent});
    EXPECT_EQ(parent->GetTransform()->GetPosition(), Vector3(512, 768, 0));

    CUIFormatterNode* lonely = MakeNode<CUIFormatterNode>("Lonely");
    lonely->m_RenderPasses = TestPass::GUI2D;
    AddToWorld({lonely});
    EXPECT_TRUE(m_Log.Contains("nothing to format"));
}
