/*
 * Collects vertices, texture coordinates and 16-bit indices in three growable lists and hands them
 * to a render object without copying. Texture coordinates are stored with v flipped. Every indexed
 * primitive first asks CanIndex whether 16-bit indices can still reach its vertices.
 * SetToRenderObject leaves the object pointing into the vectors, so it belongs after the last add,
 * because any later append may reallocate and move the data.
 */
#include "render/TriangleBuffer.h"

#include "core/Check.h"
#include "core/math/AxisAlignedBox.h"
#include "render/RenderObject.h"

#include <algorithm>

namespace
{
// v becomes 1 - v, so 0.25 turns into 0.75 and the image's top row lands at v = 1.
TexCoord Flip(const TexCoord& t) { return {t.u, 1.0f - t.v}; }
}

void TriangleBuffer::AddVertexT(const Vector3& v, const TexCoord& t)
{
    // The vertex and its texture coordinate are pushed together so both lists keep the same index.
    m_Vertices.push_back(v);
    m_TexCoords.push_back(Flip(t));
}

void TriangleBuffer::AddLine(const Vector3& a, const Vector3& b)
{
    // No indices are added: line pairs reach the object through the unindexed branch of
    // SetToRenderObject.
    m_Vertices.push_back(a);
    m_Vertices.push_back(b);
}

void TriangleBuffer::AddWireframeAABB(const AxisAlignedBox& box)
{
    const Vector3& lo = box.Min;
    const Vector3& hi = box.Max;
    AddLine(lo, {hi.x, lo.y, lo.z});
    AddLine(lo, {lo.x, hi.y, lo.z});
    AddLine(lo, {lo.x, lo.y, hi.z});
    AddLine(hi, {lo.x, hi.y, hi.z});
    AddLine(hi, {hi.x, lo.y, hi.z});
    AddLine(hi, {hi.x, hi.y, lo.z});
}

bool TriangleBuffer::CanIndex(unsigned newVertices) const
{
    // Indices 0 to 65535 fit in 16 bits, which allows 65536 vertices in all. 65533 + 3 passes;
    // 65534 + 4 is refused.
    if (m_Vertices.size() + newVertices <= 65536)
        return true;
    VeskLog(LOG_General, "TriangleBuffer: more than 65536 vertices cannot be indexed; primitive dropped");
    return false;
}

void TriangleBuffer::AddTriangle2D(const Vector2& p1, const TexCoord& t1, const Vector2& p2, const TexCoord& t2,
                                   const Vector2& p3, const TexCoord& t3)
{
    if (!CanIndex(3))
        return;
    // New indices start at the current vertex count.
    const uint16_t first = uint16_t(m_Vertices.size());
    for (const auto& [p, t] : {std::pair{p1, t1}, std::pair{p2, t2}, std::pair{p3, t3}})
        AddVertexT(Vector3(p), t);
    m_Indices.insert(m_Indices.end(), {first, uint16_t(first + 1), uint16_t(first + 2)});
}

void TriangleBuffer::AddQuadIndices(uint16_t first)
{
    // Two triangles share the edge between corners 1 and 2: for first = 8 they are (8, 9, 10) and
    // (10, 9, 11).
    for (unsigned offset : {0u, 1u, 2u, 2u, 1u, 3u})
        m_Indices.push_back(uint16_t(first + offset));
}

void TriangleBuffer::AddQuad2DT(const Vector2& p1, const TexCoord& t1, const Vector2& p2, const TexCoord& t2,
                                const Vector2& p3, const TexCoord& t3, const Vector2& p4, const TexCoord& t4)
{
    AddQuadT(Vector3(p1), t1, Vector3(p2), t2, Vector3(p3), t3, Vector3(p4), t4);
}

void TriangleBuffer::AddQuadT(const Vector3& p1, const TexCoord& t1, const Vector3& p2, const TexCoord& t2,
                              const Vector3& p3, const TexCoord& t3, const Vector3& p4, const TexCoord& t4)
{
    if (!CanIndex(4))
        return;
    // Room made once per quad, then plain appends: text builds thousands of quads a frame.
    const size_t first = m_Vertices.size();
    if (m_Vertices.capacity() < first + 4)
    {
        // Reserves double what is needed, and at least 64. A full 64-vertex buffer gets room for
        // 136 vertices and 136 / 4 x 6 = 204 indices, and texture coordinates get the same room as
        // vertices.
        m_Vertices.reserve(std::max<size_t>(64, 2 * (first + 4)));
        m_TexCoords.reserve(m_Vertices.capacity());
        m_Indices.reserve(m_Vertices.capacity() / 4 * 6);
    }
    m_Vertices.push_back(p1);
    m_Vertices.push_back(p2);
    m_Vertices.push_back(p3);
    m_Vertices.push_back(p4);
    m_TexCoords.push_back(Flip(t1));
    m_TexCoords.push_back(Flip(t2));
    m_TexCoords.push_back(Flip(t3));
    m_TexCoords.push_back(Flip(t4));
    AddQuadIndices(uint16_t(first));
}

void TriangleBuffer::AddQuad2D(const Vector2& centre, const Vector2& size)
{
    if (!CanIndex(4))
        return;
    // Corners go in strip order to match AddQuadIndices.
    const uint16_t first = uint16_t(m_Vertices.size());
    const float hx = size.x * 0.5f, hy = size.y * 0.5f;
    AddVertex(centre.x - hx, centre.y - hy, 0.0f);
    AddVertex(centre.x + hx, centre.y - hy, 0.0f);
    AddVertex(centre.x - hx, centre.y + hy, 0.0f);
    AddVertex(centre.x + hx, centre.y + hy, 0.0f);
    AddQuadIndices(first);
}

void TriangleBuffer::Clear()
{
    m_Vertices.clear();
    m_TexCoords.clear();
    m_Indices.clear();
}

void TriangleBuffer::Reserve(unsigned short n)
{
    m_Vertices.reserve(n);
    m_TexCoords.reserve(n);
    // Indices are sized for quads: 100 vertices are 25 quads and need 150 indices.
    m_Indices.reserve(size_t(n) / 2 * 3);
}

void TriangleBuffer::SetToRenderObject(RenderObject* object) const
{
    if (!object)
        return;
    // Empty lists give null rather than a pointer into an empty vector.
    object->m_Vertices = m_Vertices.empty() ? nullptr : m_Vertices.data();
    object->m_VertexFormat = 0;
    object->m_TexCoords = m_TexCoords.empty() ? nullptr : m_TexCoords.data();
    if (!m_Indices.empty())
    {
        object->m_Indices = m_Indices.data();
        object->m_IndexCount = int(m_Indices.size());
        // Indexed: m_Count is the triangle count, capped at 65535, and the primitive is forced to
        // triangles.
        object->m_Count = uint16_t(std::min<size_t>(m_Indices.size() / 3, 65535));
        object->m_Primitive = RenderObject::RP_Triangles;
    }
    else
    {
        object->m_Indices = nullptr;
        object->m_IndexCount = 0;
        // Unindexed: m_Count is the vertex count, and the primitive stays whatever the caller set.
        object->m_Count = uint16_t(std::min<size_t>(m_Vertices.size(), 65535));
    }
}
