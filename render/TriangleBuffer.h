#pragma once
#include "core/math/TexCoord.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"

#include <cstdint>
#include <vector>

struct AxisAlignedBox;
struct RenderObject;

// A growable list of vertices, texture coordinates and 16-bit indices that turns into one render object.
// Texture coordinates are given in image convention (v = 0 at the top row) and stored flipped for GL.
class TriangleBuffer
{
public:
    void AddVertex(const Vector3& v) { m_Vertices.push_back(v); }
    void AddVertex(float x, float y, float z) { m_Vertices.emplace_back(x, y, z); }
    void AddVertexT(const Vector3& v, const TexCoord& t);
    // The two end points, for line primitives.
    void AddLine(const Vector3& a, const Vector3& b);
    // Six segments: the three edges meeting at Min and the three meeting at Max.
    void AddWireframeAABB(const AxisAlignedBox& box);
    // Indexed primitives; refused with a log line when the indices would pass 65535.
    void AddTriangle2D(const Vector2& p1, const TexCoord& t1, const Vector2& p2, const TexCoord& t2,
                       const Vector2& p3, const TexCoord& t3);
    // Four corners in strip order and the two triangles (n, n+1, n+2) (n+2, n+1, n+3).
    void AddQuad2DT(const Vector2& p1, const TexCoord& t1, const Vector2& p2, const TexCoord& t2, const Vector2& p3,
                    const TexCoord& t3, const Vector2& p4, const TexCoord& t4);
    void AddQuadT(const Vector3& p1, const TexCoord& t1, const Vector3& p2, const TexCoord& t2, const Vector3& p3,
                  const TexCoord& t3, const Vector3& p4, const TexCoord& t4);
    // Corners (-,-), (+,-), (-,+), (+,+) around `centre`, z = 0, without texture coordinates.
    void AddQuad2D(const Vector2& centre, const Vector2& size);

    bool IsValid() const { return !m_Vertices.empty(); }
    // Empties the lists; the capacity stays.
    void Clear();
    // Room for n vertices, n texture coordinates and n / 2 x 3 indices.
    void Reserve(unsigned short n);

    // Points the object at the buffer (which must outlive that use): separate 3-float vertices, texture
    // coordinates when there are any, and indexed triangles, or without indices m_Count = vertices (the
    // caller picks a line or strip primitive).
    void SetToRenderObject(RenderObject* object) const;

    const std::vector<Vector3>& GetVertices() const { return m_Vertices; }
    // For moving vertices already added (text alignment); i must be below the vertex count.
    Vector3& VertexAt(size_t i) { return m_Vertices[i]; }
    const std::vector<TexCoord>& GetTexCoords() const { return m_TexCoords; }
    const std::vector<uint16_t>& GetIndices() const { return m_Indices; }

    // The frame in which the renderer last handed the buffer out as scratch.
    unsigned m_FrameStamp = 0;

private:
    bool CanIndex(unsigned newVertices) const;
    void AddQuadIndices(uint16_t first);

    std::vector<Vector3> m_Vertices;
    std::vector<TexCoord> m_TexCoords;
    std::vector<uint16_t> m_Indices;
};
