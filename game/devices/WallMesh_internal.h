#pragma once
// Geometry the two wall classes share: the triangles of a filled outline, strips of quads along a
// polyline, and the one textured render object that draws them. Inside game/devices only.
#include "core/math/TexCoord.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

class CNode;
class CPhysicsBody2DNode;
class CTexture;
struct RenderObject;

class CWallMesh
{
public:
    // 16-bit indices: a mesh keeps at most this many vertices (more are left out, logged by the caller).
    static constexpr size_t MaxVertices = 0xFFFF;

    void Clear();
    // Triangles filling a simple outline (either winding); texture repeats once per unit. False when
    // the outline cannot be triangulated (fewer than three points, crossing itself).
    bool AddFill(const std::vector<Vector2>& outline, const Vector2& origin);
    // One quad per segment of `points` (closing the loop when `closed`), `width` wide and pushed
    // `offset` sideways (to the left of the direction of travel); u runs along at `uScale` repeats a
    // unit, v across. Open strips are lengthened by `endExtension` at both ends. With `upright` the
    // texture's top row stays the upper edge of every quad (drawn drips hang down on a wall's underside too).
    void AddStrip(const std::vector<Vector2>& points, bool closed, float width, float offset, float uScale,
                  float endExtension, const Vector2& origin, bool upright = false);
    bool Empty() const { return m_Indices.empty(); }
    size_t TriangleCount() const { return m_Indices.size() / 3; }
    // Corners of triangle i (world space).
    void Triangle(size_t i, Vector2 out[3]) const;

    // A render object of `node` textured with `texture` that draws this mesh; the mesh must outlive it.
    RenderObject* Submit(CNode* node, CTexture* texture);

    const std::vector<Vector3>& Positions() const { return m_Positions; }
    const std::vector<TexCoord>& TexCoords() const { return m_TexCoords; }

private:
    void Quad(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d, float u0, float u1,
              const Vector2& origin, bool flipV = false);

    std::vector<Vector3> m_Positions;
    std::vector<TexCoord> m_TexCoords;
    std::vector<uint16_t> m_Indices;
};

namespace Walls
{
// Convex shapes of the wall body, one per triangle; degenerate triangles are left out.
void SetTriangleShapes(CPhysicsBody2DNode* body, const std::vector<std::vector<Vector2>>& polygons, float density,
                       float friction, float restitution, short groupIndex, unsigned char filterMask);
// A counted texture of `name` (repeating, world space), or null; release it with ReleaseTexture.
CTexture* AcquireTexture(const std::string& name);
void ReleaseTexture(CTexture*& texture);
} // namespace Walls
