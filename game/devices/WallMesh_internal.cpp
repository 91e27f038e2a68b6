/*
 * Builds one triangle list of world positions, texture coordinates and 16-bit indices. AddFill and
 * AddStrip fill it, capped at MaxVertices, and Submit hands it to a world-space render object by
 * pointer. The Walls helpers replace a body's shapes with convex ones made from polygons, and take
 * and give back counted textures.
 */
#include "game/devices/WallMesh_internal.h"

#include "core/math/Triangulate.h"
#include "physics/PhysicsBody2DNode.h"
#include "physics/PhysicsShape2DConvex.h"
#include "render/RenderObject.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"
#include "scene/Node.h"

#include <cmath>

namespace
{
// The rope's flags: repeating world-space textures.
constexpr unsigned WallTextureFlags = 0x24;
constexpr float MinTriangleArea = 1e-5f;

float Cross(const Vector2& a, const Vector2& b)
{
    return a.x * b.y - a.y * b.x;
}
}

void CWallMesh::Clear()
{
    m_Positions.clear();
    m_TexCoords.clear();
    m_Indices.clear();
}

bool CWallMesh::AddFill(const std::vector<Vector2>& outline, const Vector2& origin)
{
    std::vector<Vector2> triangles;
    // Corners are read three at a time. The origin shifts only the positions, so texture
    // coordinates stay in outline units with v negated.
    if (!Triangulate::Process(outline, triangles))
        return false;
    // The cap is checked per triangle, so the mesh stops at a whole triangle. Each corner gets its
    // own vertex; none are shared.
    for (size_t i = 0; i + 2 < triangles.size() && m_Positions.size() + 3 <= MaxVertices; i += 3)
        for (size_t k = 0; k < 3; ++k)
        {
            const Vector2 p = triangles[i + k];
            m_Indices.push_back(uint16_t(m_Positions.size()));
            m_Positions.emplace_back(origin.x + p.x, origin.y + p.y, 0.0f);
            m_TexCoords.emplace_back(p.x, -p.y);
        }
    return true;
}

void CWallMesh::Quad(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d, float u0, float u1,
                     const Vector2& origin, bool flipV)
{
    if (m_Positions.size() + 4 > MaxVertices)
        return;
    // Vertices a, b, c, d form triangles (a,b,c) and (c,b,d). AddStrip passes a and c on the low
    // side at u0 and u1, and b and d on the high side.
    const auto first = uint16_t(m_Positions.size());
    for (const Vector2& p : {a, b, c, d})
        m_Positions.emplace_back(origin.x + p.x, origin.y + p.y, 0.0f);
    // Without flipV the low side gets v = 1 and the high side v = 0; flipV swaps them.
    const float low = flipV ? 0.0f : 1.0f;
    m_TexCoords.insert(m_TexCoords.end(), {TexCoord(u0, low), TexCoord(u0, 1.0f - low), TexCoord(u1, low), TexCoord(u1, 1.0f - low)});
    m_Indices.insert(m_Indices.end(), {first, uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 2),
                                       uint16_t(first + 1), uint16_t(first + 3)});
}

void CWallMesh::AddStrip(const std::vector<Vector2>& points, bool closed, float width, float offset, float uScale,
                         float endExtension, const Vector2& origin, bool upright)
{
    const size_t count = points.size();
    if (count < 2 || width <= 0.0f)
        return;
    // A closed strip adds a segment from the last point back to the first: 4 points give 4
    // segments closed, 3 open.
    const size_t segments = closed ? count : count - 1;
    float u = 0.0f;
    for (size_t i = 0; i < segments; ++i)
    {
        Vector2 a = points[i];
        Vector2 b = points[(i + 1) % count];
        Vector2 along = b - a;
        const float length = along.Normalize();
        // Repeated points make zero-length segments, which are skipped and add nothing to u.
        if (length <= 0.0f)
            continue;
        if (!closed && i == 0)
            a = a - along * endExtension;
        if (!closed && i + 1 == segments)
            b = b + along * endExtension;
        const Vector2 left(-along.y, along.x);
        const Vector2 low = left * (offset - width * 0.5f);
        const Vector2 high = left * (offset + width * 0.5f);
        // u runs on across segments and includes any end extension. With uScale 0.5, segments of
        // length 2 and 4 give u from 0 to 1, then from 1 to 3.
        const float u1 = u + (b - a).Length() * uScale;
        // v = 1 (the picture's top row) sits on the `low` side, which is the lower one when left points up.
        Quad(a + low, a + high, b + low, b + high, u, u1, origin, upright && left.y > 0.0f);
        u = u1;
    }
}

void CWallMesh::Triangle(size_t i, Vector2 out[3]) const
{
    for (size_t k = 0; k < 3; ++k)
    {
        // i counts triangles, so its corners come from indices 3i to 3i+2.
        const Vector3& p = m_Positions[m_Indices[i * 3 + k]];
        out[k] = Vector2(p.x, p.y);
    }
}

RenderObject* CWallMesh::Submit(CNode* node, CTexture* texture)
{
    RenderObject* object = node->NewRenderObject(false);
    if (!object)
        return nullptr;
    object->m_Primitive = RenderObject::RP_Triangles;
    object->m_Flags |= RenderObject::RF_WorldSpace;
    object->m_VertexFormat = 0;
    object->m_Texture = texture;
    object->m_MaterialKind = texture ? RenderObject::RM_Texture : RenderObject::RM_Color;
    object->m_Color = Color(1.0f, 1.0f, 1.0f, 1.0f);
    object->m_Depth = int16_t(node->GetAbsoluteLayer());
    // The render object keeps raw pointers into these vectors, so a later Add or Clear may leave
    // them dangling by reallocating.
    object->m_Vertices = m_Positions.data();
    object->m_TexCoords = m_TexCoords.data();
    object->m_Indices = m_Indices.data();
    object->m_IndexCount = int(m_Indices.size());
    object->m_Count = uint16_t(m_Indices.size() / 3);
    return object;
}

namespace Walls
{
void SetTriangleShapes(CPhysicsBody2DNode* body, const std::vector<std::vector<Vector2>>& polygons, float density,
                       float friction, float restitution, short groupIndex, unsigned char filterMask)
{
    // The old shapes are released before the list is cleared, so the body keeps only the new ones.
    for (CPhysicsShape2D* shape : body->m_Shapes)
        if (shape)
            shape->Release();
    body->m_Shapes.clear();
    for (const std::vector<Vector2>& polygon : polygons)
    {
        float area = 0.0f;
        // Shoelace sum: half its absolute value is the area. Polygons below MinTriangleArea, or
        // with fewer than three points, get no shape.
        for (size_t i = 0; i < polygon.size(); ++i)
            area += Cross(polygon[i], polygon[(i + 1) % polygon.size()]);
        if (polygon.size() < 3 || std::fabs(area) * 0.5f < MinTriangleArea)
            continue;
        auto* shape = CObject::CreateObject<CPhysicsShape2DConvex>();
        shape->m_Vertices = polygon;
        shape->m_Density = density;
        shape->m_Friction = friction;
        shape->m_Restitution = restitution;
        shape->m_FilterGroupIndex = groupIndex;
        shape->m_FilterMask = filterMask;
        body->m_Shapes.push_back(shape);
    }
}

CTexture* AcquireTexture(const std::string& name)
{
    if (name.empty() || !GResourceManager)
        return nullptr;
    // The texture is IncRef'd on top of the lookup, so each non-null result needs one
    // ReleaseTexture, which also nulls the caller's pointer.
    CTexture* texture = GResourceManager->GetResource<CTexture>(name, WallTextureFlags);
    if (texture)
        texture->IncRef();
    return texture;
}

void ReleaseTexture(CTexture*& texture)
{
    if (texture)
        texture->DecRef();
    texture = nullptr;
}
} // namespace Walls
