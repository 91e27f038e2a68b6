#pragma once
// Turning authored points into Box2D polygons without tripping Box2D's assertions (which abort the
// process in the Debian build): points are welded, wrapped in their convex hull and checked for area
// before b2PolygonShape::Set ever sees them.
#include "core/math/Vector2.h"

#include <box2d/b2_polygon_shape.h>

#include <vector>

namespace Physics
{
enum EPolygonResult
{
    PR_Built,      // the hull of the points, as given
    PR_Simplified, // the hull had more than b2_maxPolygonVertices corners; the flattest were dropped
    PR_Degenerate, // fewer than three distinct points, collinear points or no area: nothing built
};

// Convex hull of the finite points (counter-clockwise, collinear and welded points removed).
std::vector<Vector2> ConvexHull(const std::vector<Vector2>& points);

// Builds `out` from the hull of `points` with the polygon skin radius. On PR_Degenerate `out` is untouched.
EPolygonResult BuildPolygon(const std::vector<Vector2>& points, b2PolygonShape& out);

// Half extents must be at least the linear slop; a box is turned by `angle` radians about `center`.
bool BuildBox(float halfWidth, float halfHeight, const Vector2& center, float angle, b2PolygonShape& out);
} // namespace Physics
