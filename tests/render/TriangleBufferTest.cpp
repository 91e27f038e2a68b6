// Triangle buffers and the shared quad tables.
#include "RenderTestSupport.h"

#include "core/math/AxisAlignedBox.h"
#include "render/RenderObject.h"
#include "render/RenderTables.h"
#include "render/TriangleBuffer.h"

using namespace RenderTest;

namespace
{
// Returns the buffer's index vector by reference.
const std::vector<uint16_t>& Indices(const TriangleBuffer& buffer) { return buffer.GetIndices(); }
// Compares components exactly, with no tolerance.
bool Same(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
}

TEST(RenderTables, IndicesMakeTwoTrianglesPerStripQuad)
{
    // Quad q uses vertices 4q to 4q + 3 as triangles (0, 1, 2) and (2, 1, 3).
    const uint16_t firstTwo[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    for (unsigned i = 0; i < 12; ++i)
        EXPECT_EQ(g_Indices[i], firstTwo[i]) << i;
    const unsigned last = (MaxIndexedQuads - 1) * 6;
    // 6144 entries at six per quad give 1024 quads, so the last quad starts at vertex 4092 and
    // ends at 4095.
    EXPECT_EQ(g_Indices.size(), 6144u);
    EXPECT_EQ(g_Indices[last], 4092);
    EXPECT_EQ(g_Indices[last + 5], 4095);
}

TEST(RenderTables, QuadsListTheirCornersInStripOrder)
{
    // Strip order: corners 0 and 1 share an edge, 2 and 3 the opposite one, 0 and 2 a side.
    for (const Vector3* quad : {g_QuadVerts, g_QuadVerts01, g_QuadVerts10})
    {
        EXPECT_EQ(quad[0].y, quad[1].y);
        EXPECT_EQ(quad[2].y, quad[3].y);
        EXPECT_EQ(quad[0].x, quad[2].x);
        EXPECT_EQ(quad[1].x, quad[3].x);
        EXPECT_EQ(std::abs(quad[0].x - quad[1].x), 1.0f);
        EXPECT_EQ(std::abs(quad[0].y - quad[2].y), 1.0f);
    }
    EXPECT_TRUE(Same(g_QuadVerts[0], {0.5f, 0.5f, 0}));
    EXPECT_TRUE(Same(g_QuadVerts01[0], {1, 1, 0}));
    EXPECT_TRUE(Same(g_QuadVerts10[0], {1, 0, 0}));
    EXPECT_EQ(g_TexCoords[0], TexCoord(1, 0));
    EXPECT_EQ(g_TexCoords[3], TexCoord(0, 1));
    // Sixteen-bit coordinates of 2048 reach 1.
    const Vector3 p = g_TextureMatrix16.TransformPoint({2048, 1024, 0});
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.y, 0.5f);
}

TEST(TriangleBuffer, QuadsAppendStripCornersFlippedCoordinatesAndIndices)
{
    TriangleBuffer buffer;
    EXPECT_FALSE(buffer.IsValid());
    // Each call appends four vertices with v stored as 1 - v, so (0, 0) becomes (0, 1) and (1,
    // 0.25) becomes (1, 0.75).
    for (int i = 0; i < 2; ++i)
        buffer.AddQuad2DT({0, 0}, {0, 0}, {1, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 1}, {1, 0.25f});
    EXPECT_TRUE(buffer.IsValid());
    EXPECT_EQ(buffer.GetVertices().size(), 8u);
    EXPECT_EQ(Indices(buffer), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
    ASSERT_EQ(buffer.GetTexCoords().size(), 8u);
    EXPECT_EQ(buffer.GetTexCoords()[0], TexCoord(0, 1)) << "image convention stored flipped";
    EXPECT_EQ(buffer.GetTexCoords()[3], TexCoord(1, 0.75f));

    // Adds vertices 8, 9 and 10 and their three indices at positions 12 to 14.
    buffer.AddTriangle2D({0, 0}, {0, 0}, {1, 0}, {1, 0}, {0, 1}, {0, 1});
    EXPECT_EQ(buffer.GetVertices().size(), 11u);
    EXPECT_EQ(Indices(buffer).back(), 10);
    EXPECT_EQ(Indices(buffer)[12], 8);

    RenderObject object;
    // Points the object at the buffer's own storage, so the buffer must outlive that use. The
    // count is triangles: 15 indices / 3 = 5.
    buffer.SetToRenderObject(&object);
    EXPECT_EQ(object.m_Count, 5) << "triangles";
    EXPECT_EQ(object.m_IndexCount, 15);
    EXPECT_EQ(object.m_Indices, buffer.GetIndices().data());
    EXPECT_EQ(object.m_Vertices, buffer.GetVertices().data());
    EXPECT_EQ(object.m_TexCoords, buffer.GetTexCoords().data());
    EXPECT_EQ(object.m_VertexFormat, 0);

    buffer.Clear();
    EXPECT_FALSE(buffer.IsValid());
    EXPECT_TRUE(buffer.GetIndices().empty());
    EXPECT_TRUE(buffer.GetTexCoords().empty());
}

TEST(TriangleBuffer, QuadAroundACentre)
{
    TriangleBuffer buffer;
    // The half size is (2, 1), so the corners run from x 8 to 12 and y 9 to 11 in strip order, and
    // no texture coordinates are added.
    buffer.AddQuad2D({10, 10}, {4, 2});
    const Vector3 expected[4] = {{8, 9, 0}, {12, 9, 0}, {8, 11, 0}, {12, 11, 0}};
    ASSERT_EQ(buffer.GetVertices().size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Same(buffer.GetVertices()[i], expected[i])) << i;
    EXPECT_TRUE(buffer.GetTexCoords().empty());
    EXPECT_EQ(Indices(buffer), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
}

TEST(TriangleBuffer, LinesHaveNoIndicesAndCountVertices)
{
    TriangleBuffer buffer;
    buffer.AddLine({0, 0, 0}, {1, 0, 0});
    buffer.AddWireframeAABB(AxisAlignedBox({0, 0, 0}, {1, 2, 3}));
    // One line gives 2 vertices and the box's six segments give 12, for 14 unindexed vertices.
    EXPECT_EQ(buffer.GetVertices().size(), 14u);
    EXPECT_TRUE(buffer.GetIndices().empty());
    // Three segments from Min, three from Max, each along one axis.
    for (size_t i = 2; i < 14; i += 2)
    {
        const Vector3& a = buffer.GetVertices()[i];
        const Vector3& b = buffer.GetVertices()[i + 1];
        const int differing = (a.x != b.x) + (a.y != b.y) + (a.z != b.z);
        EXPECT_EQ(differing, 1) << "segment " << i / 2;
        EXPECT_TRUE(Same(a, i < 8 ? Vector3(0, 0, 0) : Vector3(1, 2, 3)));
    }

    RenderObject object;
    // A stale index pointer shows that SetToRenderObject clears it when the buffer has no indices;
    // the count is then vertices, not triangles.
    object.m_Indices = g_Indices.data(); // stale data from an earlier use
    object.m_Primitive = RenderObject::RP_Lines;
    buffer.SetToRenderObject(&object);
    EXPECT_EQ(object.m_Count, 14);
    EXPECT_EQ(object.m_Indices, nullptr);
    EXPECT_EQ(object.m_TexCoords, nullptr);
    EXPECT_EQ(object.m_Primitive, RenderObject::RP_Lines) << "the caller's primitive stays";

    TriangleBuffer empty;
    // An empty buffer nulls the vertex pointer and sets the count to zero.
    empty.SetToRenderObject(&object);
    EXPECT_EQ(object.m_Vertices, nullptr);
    EXPECT_EQ(object.m_Count, 0);
}

TEST(TriangleBuffer, CopiesAreIndependentAndReserveKeepsContent)
{
    TriangleBuffer buffer;
    buffer.AddVertexT({1, 2, 3}, {0.5f, 0.25f});
    TriangleBuffer copy(buffer);
    copy.AddVertex(4, 5, 6);
    EXPECT_EQ(buffer.GetVertices().size(), 1u);
    EXPECT_EQ(copy.GetVertices().size(), 2u);
    // AddVertexT flips v as well: 0.25 is stored as 0.75.
    EXPECT_EQ(copy.GetTexCoords()[0], TexCoord(0.5f, 0.75f));
    buffer = copy;
    EXPECT_EQ(buffer.GetVertices().size(), 2u);
    buffer.Reserve(100);
    EXPECT_EQ(buffer.GetVertices().size(), 2u);
    EXPECT_GE(buffer.GetVertices().capacity(), 100u);
    // Reserve(100) also reserves indices at 1.5 per vertex, the ratio of six indices to four quad
    // vertices.
    EXPECT_GE(buffer.GetIndices().capacity(), 150u);
}

TEST(TriangleBuffer, IndicesNeverWrapPastSixteenBits)
{
    TriangleBuffer buffer;
    for (int i = 0; i < 65533; ++i)
        buffer.AddVertex(0, 0, 0);
    Log().Clear();
    // Vertices 0 to 65532 are taken, so a quad would need 65533 to 65536. It is rejected whole and
    // logged. A triangle needs only 65533 to 65535, so it fits.
    buffer.AddQuad2D({0, 0}, {1, 1});
    EXPECT_EQ(buffer.GetVertices().size(), 65533u) << "a quad past 65535 would wrap to vertex 0";
    EXPECT_TRUE(buffer.GetIndices().empty());
    EXPECT_TRUE(Log().Contains("cannot be indexed"));
    buffer.AddTriangle2D({0, 0}, {}, {1, 0}, {}, {0, 1}, {});
    ASSERT_EQ(Indices(buffer).size(), 3u) << "a triangle still fits";
    EXPECT_EQ(Indices(buffer).back(), 65535);
}

// The shared index table draws sprites through the driver.
TEST_F(GfxFixture, TriangleBufferQuadsDrawThroughTheDriver)
{
    TriangleBuffer buffer;
    // The quads span 8 to 24 and 40 to 56, so (48, 16) lies outside both.
    buffer.AddQuad2D({16, 16}, {16, 16});
    buffer.AddQuad2D({48, 48}, {16, 16});
    RenderObject object;
    buffer.SetToRenderObject(&object);
    m_Driver->Clear(Gfx::ColorBufferBit, Color(0, 0, 0, 1));
    m_Driver->SetColor(Color(1, 1, 1, 1));
    m_Driver->SetVerticesData(3, Gfx::Float, 0, object.m_Vertices);
    // Four triangles draw 12 indices from the shared table, which match the buffer's own indices
    // because both follow the same per-quad pattern.
    m_Driver->DrawElements(Gfx::Triangles, object.m_Count * 3, Gfx::UnsignedShort, g_Indices.data());
    EXPECT_EQ(ReadPixel(16, 16).g, 255);
    EXPECT_EQ(ReadPixel(48, 48).g, 255);
    EXPECT_EQ(ReadPixel(48, 16).g, 0);
}
