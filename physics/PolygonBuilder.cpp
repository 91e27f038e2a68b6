/*
 * Turns authored point lists into Box2D polygon shapes that pass Box2D's own checks. ConvexHull
 * drops non-finite points, welds near-duplicates and runs a monotone chain that yields a
 * counter-clockwise hull without collinear corners. BuildPolygon rejects hulls with fewer than
 * three corners or too little area, then drops corners until the hull fits Box2D's vertex limit.
 * BuildBox checks extents and placement before SetAsBox, and both builders set the polygon skin
 * radius last.
 */
#include "physics/PolygonBuilder.h"

#include "physics/PhysicsTypes.h"

#include <algorithm>
#include <cmath>

namespace Physics
{
namespace
{
// Z component of (a-o)×(b-o): positive when o→a→b turns left, zero when collinear; o=(0,0),
// a=(1,0), b=(0,1) gives 1*1 - 0*0 = 1.
float Cross(const Vector2& o, const Vector2& a, const Vector2& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Half the summed cross products of consecutive corners, wrapping from the last back to the first;
// positive for the counter-clockwise hulls ConvexHull returns.
float Area(const std::vector<Vector2>& hull)
{
    float twice = 0.0f;
    for (size_t i = 0; i < hull.size(); ++i)
        twice += hull[i].Cross(hull[(i + 1) % hull.size()]);
    return 0.5f * twice;
}

// Box2D's own weld distance, so that it finds no duplicate we kept.
constexpr float WeldDistance = 0.5f * b2_linearSlop;
// Box2D asserts on polygons whose area is near zero; anything thinner than this is treated as a line.
constexpr float MinArea = b2_linearSlop * b2_linearSlop;
} // namespace

std::vector<Vector2> ConvexHull(const std::vector<Vector2>& points)
{
    std::vector<Vector2> unique;
    unique.reserve(points.size());
    for (const Vector2& p : points)
    {
        if (!IsFinite(p))
            continue;
        // Each point is compared with every point kept so far, so the first point of a
        // near-duplicate cluster is the one that survives.
        bool welded = false;
        for (const Vector2& q : unique)
            if (p.DistanceSquared(q) < WeldDistance * WeldDistance)
            {
                welded = true;
                break;
            }
        if (!welded)
            unique.push_back(p);
    }
    // With fewer than three distinct points there is no hull, so the 0, 1 or 2 points come back as
    // they are.
    if (unique.size() < 3)
        return unique;

    // Andrew's monotone chain; "<= 0" drops collinear points.
    std::sort(unique.begin(), unique.end(),
              [](const Vector2& a, const Vector2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // The lower and upper chains together never hold more than 2n entries, so hull never has to
    // grow.
    std::vector<Vector2> hull(2 * unique.size());
    size_t k = 0;
    for (size_t i = 0; i < unique.size(); ++i)
    {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], unique[i]) <= 0.0f)
            --k;
        hull[k++] = unique[i];
    }
    // The upper chain runs back from the second-to-last point, and `lower` keeps it from popping
    // into the lower chain; the square's corners plus (0.5,0) on an edge come out as
    // (0,0),(1,0),(1,1),(0,1).
    for (size_t i = unique.size() - 1, lower = k + 1; i-- > 0;)
    {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], unique[i]) <= 0.0f)
            --k;
        hull[k++] = unique[i];
    }
    // The last point pushed repeats the first corner, so it is cut off.
    hull.resize(k - 1);
    return hull;
}

EPolygonResult BuildPolygon(const std::vector<Vector2>& points, b2PolygonShape& out)
{
    std::vector<Vector2> hull = ConvexHull(points);
    if (hull.size() < 3 || Area(hull) < MinArea)
        return PR_Degenerate;

    EPolygonResult result = PR_Built;
    // Dropping a corner of a convex polygon keeps it convex; drop the one that loses the least area.
    while (hull.size() > b2_maxPolygonVertices)
    {
        size_t flattest = 0;
        float smallest = 0.0f;
        for (size_t i = 0; i < hull.size(); ++i)
        {
            const Vector2& prev = hull[(i + hull.size() - 1) % hull.size()];
            const Vector2& next = hull[(i + 1) % hull.size()];
            // Twice the area of the triangle that removing corner i cuts away from the hull.
            float loss = std::fabs(Cross(prev, hull[i], next));
            if (i == 0 || loss < smallest)
            {
                smallest = loss;
                flattest = i;
            }
        }
        hull.erase(hull.begin() + long(flattest));
        result = PR_Simplified;
    }

    b2Vec2 vertices[b2_maxPolygonVertices];
    for (size_t i = 0; i < hull.size(); ++i)
        vertices[i] = ToB2(hull[i]);
    out.Set(vertices, int32(hull.size()));
    out.m_radius = b2_polygonRadius;
    return result;
}

bool BuildBox(float halfWidth, float halfHeight, const Vector2& center, float angle, b2PolygonShape& out)
{
    if (!IsFinite(halfWidth) || !IsFinite(halfHeight) || !IsFinite(center) || !IsFinite(angle) ||
        halfWidth < b2_linearSlop || halfHeight < b2_linearSlop)
        return false;
    out.SetAsBox(halfWidth, halfHeight, ToB2(center), angle);
    out.m_radius = b2_polygonRadius;
    return true;
}
} // namespace Physics
