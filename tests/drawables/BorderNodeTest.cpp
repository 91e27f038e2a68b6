/*
 * Checks how a border node built from a named style lays out its corner, edge and fill meshes, how
 * many of them it hands to rendering, and how it hit-tests. The fixture writes the style's
 * textures and places a node at (100, 50) with a given size, tile size, anchor and pass. A helper
 * measures the vertex bounds of any one mesh, and each test compares those bounds with hand-worked
 * numbers.
 */
#include "DrawablesTestSupport.h"

#include "drawables/BorderNode.h"

#include <algorithm>

namespace
{
class BorderNodeTest : public DrawablesFixture
{
protected:
    // The four pieces of style "frame"; the fill only when asked.
    void WriteStyle(bool withFill)
    {
        // Corner, vertical-edge and horizontal-edge images are always written, all 16 x 16, so the
        // expected sizes below follow the tile size passed to MakeBorder rather than the image
        // size.
        for (const char* suffix : {"_cr", "_ev", "_eh"})
            WritePng(std::string("frame") + suffix, 16, 16);
        if (withFill)
            WritePng("frame_fill", 16, 16);
    }

    CBorderNode* MakeBorder(const Vector2& size, float tile, const Vector2& anchor, unsigned short pass)
    {
        CBorderNode* border = MakeNodeAt<CBorderNode>("Frame", Vector3(100, 50, 0));
        border->m_Style = "frame";
        border->m_Size = size;
        border->m_TileSize = tile;
        border->m_AnchorPoint = anchor;
        border->m_RenderPasses = pass;
        Add(border);
        return border;
    }

    static void Extent(const TriangleBuffer& buffer, Vector2& min, Vector2& max)
    {
        // The bounds start at plus and minus 1e9 so the first vertex sets both; an empty buffer
        // leaves these starting values in place.
        min = Vector2(1e9f, 1e9f);
        max = Vector2(-1e9f, -1e9f);
        for (const Vector3& v : buffer.GetVertices())
        {
            min = Vector2(std::min(min.x, v.x), std::min(min.y, v.y));
            max = Vector2(std::max(max.x, v.x), std::max(max.y, v.y));
        }
    }
};

TEST_F(BorderNodeTest, SmallFramesAreTwoCornersWide)
{
    WriteStyle(true);
    CBorderNode* border = MakeBorder(Vector2(10, 10), 32, Vector2(0.5f, 0.5f), TestPass::GUI2D);
    Vector2 min, max;
    Extent(border->GetCorners(), min, max);
    // A 10-unit frame is smaller than two 32-unit corners, so the corners decide the drawn size;
    // with a 0.5 anchor they span -32 to 32 on each axis.
    EXPECT_EQ(min, Vector2(-32, -32));
    EXPECT_EQ(max, Vector2(32, 32)) << "a 10 x 10 frame of 32-unit corners is drawn 64 x 64";
    EXPECT_FALSE(border->GetFill().IsValid()) << "no inside left";
    EXPECT_EQ(border->GetRenderObjects().size(), 1u) << "only the corners";
}

TEST_F(BorderNodeTest, EdgesAndFillRepeatAlongTheFrame)
{
    WriteStyle(true);
    // 160 x 96 with 32-unit tiles, anchored at its top-left corner: inside 96 x 32 (3 x 1 repeats).
    CBorderNode* border = MakeBorder(Vector2(160, 96), 32, Vector2(0, 0), TestPass::GUI2D);
    Vector2 min, max;
    Extent(border->GetFill(), min, max);
    // The fill runs from one tile in to one tile short of the size: x from 32 to 160 - 32 = 128,
    // and y from 32 to 96 - 32 = 64.
    EXPECT_EQ(min, Vector2(32, 32));
    EXPECT_EQ(max, Vector2(128, 64));
    float maxU = 0, maxV = 0;
    for (const TexCoord& t : border->GetFill().GetTexCoords())
    {
        maxU = std::max(maxU, t.u);
        // The v coordinate is compared by magnitude so its sign does not matter; only maxU is
        // checked, and 96 / 32 gives 3 repeats.
        maxV = std::max(maxV, std::fabs(t.v));
    }
    EXPECT_FLOAT_EQ(maxU, 3.0f);
    Extent(border->GetVerticalEdges(), min, max);
    EXPECT_EQ(min, Vector2(0, 32));
    EXPECT_EQ(max, Vector2(160, 64));
    Extent(border->GetHorizontalEdges(), min, max);
    EXPECT_EQ(min, Vector2(32, 0));
    EXPECT_EQ(max, Vector2(128, 96));
    EXPECT_EQ(border->GetRenderObjects().size(), 4u);
    // With the node at (100, 50), this point lies at local (50, 10), inside the 160 x 96 frame,
    // while the next point lies at local (-10, 10), left of it.
    EXPECT_TRUE(border->OnInputHitTest(Vector3(150, 60, 0)));
    EXPECT_FALSE(border->OnInputHitTest(Vector3(90, 60, 0)));

    border->SetSize(Vector2(64, 64));
    // A 64 x 64 frame with 32-unit tiles leaves no inside, so resizing drops the fill.
    EXPECT_FALSE(border->GetFill().IsValid());
}

TEST_F(BorderNodeTest, MissingFillLeavesTheInsideOpenAndCameraPassesScale)
{
    WriteStyle(false);
    CBorderNode* border = MakeBorder(Vector2(200, 100), 20, Vector2(0.5f, 0.5f), TestPass::Main3D);
    EXPECT_EQ(border->GetRenderObjects().size(), 3u) << "corners and edges, no fill";
    Vector2 min, max;
    Extent(border->GetCorners(), min, max);
    // In the camera pass the frame is shrunk, so 200 by 100 units come out as 2 by 1.
    EXPECT_NEAR(max.x - min.x, 2.0f, 1e-5f) << "200 units x 0.01";
    EXPECT_NEAR(max.y - min.y, 1.0f, 1e-5f);

    m_Log.Clear();
    // A tile size of zero makes the frame undrawable: no render objects are made and an error is
    // logged.
    CBorderNode* broken = MakeBorder(Vector2(200, 100), 0, Vector2(0.5f, 0.5f), TestPass::GUI2D);
    EXPECT_TRUE(broken->GetRenderObjects().empty());
    EXPECT_TRUE(m_Log.Contains("cannot be drawn"));
}
} // namespace
