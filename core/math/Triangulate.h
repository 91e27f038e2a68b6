#pragma once
#include "core/math/Vector2.h"

#include <vector>

// Splits a simple polygon (a contour of points, either winding, no repeated closing point) into
// triangles by ear clipping. Output triangles are always counter-clockwise.
class Triangulate
{
public:
    // Appends three points per triangle (n - 2 triangles for n points). False for fewer than three
    // points or a degenerate or self-intersecting contour; result is then left as it was.
    static bool Process(const std::vector<Vector2>& contour, std::vector<Vector2>& result);
    // Signed area: positive for counter-clockwise order (with y up).
    static float Area(const std::vector<Vector2>& contour);
    // True when p is inside or on the edges of the counter-clockwise triangle a, b, c.
    static bool InsideTriangle(float ax, float ay, float bx, float by, float cx, float cy, float px, float py);

private:
    // Whether the corner at v (u, v, w being positions in indices) can be cut off as a triangle.
    static bool Snip(const std::vector<Vector2>& contour, int u, int v, int w, int n, const std::vector<int>& indices);
};
