#include "core/math/Triangulate.h"

namespace
{
// Ears thinner than this are rejected: they are collinear points or reflex corners, and cutting
// them would add zero-area triangles or fold the polygon over itself.
constexpr float MinEarCross = 1e-10f;
} // namespace

float Triangulate::Area(const std::vector<Vector2>& contour)
{
    const size_t n = contour.size();
    float twiceArea = 0.0f;
    for (size_t p = 0, q = n - 1; p < n; q = p++)
        twiceArea += contour[q].x * contour[p].y - contour[p].x * contour[q].y;
    return twiceArea * 0.5f;
}

bool Triangulate::InsideTriangle(float ax, float ay, float bx, float by, float cx, float cy, float px, float py)
{
    // p is inside when it lies left of (or on) each edge taken counter-clockwise.
    const float abCrossAp = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    const float bcCrossBp = (cx - bx) * (py - by) - (cy - by) * (px - bx);
    const float caCrossCp = (ax - cx) * (py - cy) - (ay - cy) * (px - cx);
    return abCrossAp >= 0.0f && bcCrossBp >= 0.0f && caCrossCp >= 0.0f;
}

bool Triangulate::Snip(const std::vector<Vector2>& contour, int u, int v, int w, int n, const std::vector<int>& indices)
{
    const Vector2& a = contour[indices[u]];
    const Vector2& b = contour[indices[v]];
    const Vector2& c = contour[indices[w]];
    if ((b - a).Cross(c - a) < MinEarCross)
        return false;

    for (int p = 0; p < n; ++p)
    {
        if (p == u || p == v || p == w)
            continue;
        const Vector2& q = contour[indices[p]];
        if (InsideTriangle(a.x, a.y, b.x, b.y, c.x, c.y, q.x, q.y))
            return false;
    }
    return true;
}

bool Triangulate::Process(const std::vector<Vector2>& contour, std::vector<Vector2>& result)
{
    const int n = int(contour.size());
    if (n < 3)
        return false;

    // Work counter-clockwise whatever the input winding, so that convex corners are the ears.
    std::vector<int> indices(n);
    const bool counterClockwise = Area(contour) > 0.0f;
    for (int i = 0; i < n; ++i)
        indices[i] = counterClockwise ? i : n - 1 - i;

    const size_t firstNew = result.size();
    result.reserve(firstNew + size_t(n - 2) * 3);

    int remaining = n;
    // Each full pass over the remaining corners without finding an ear spends the budget; running
    // out means no ear exists, which only happens for degenerate or self-intersecting contours.
    int budget = 2 * remaining;
    for (int v = remaining - 1; remaining > 2;)
    {
        if (budget < 1)
        {
            result.resize(firstNew);
            return false;
        }

        int u = v;
        if (u >= remaining)
            u = 0;
        v = u + 1;
        if (v >= remaining)
            v = 0;
        int w = v + 1;
        if (w >= remaining)
            w = 0;

        if (Snip(contour, u, v, w, remaining, indices))
        {
            result.push_back(contour[indices[u]]);
            result.push_back(contour[indices[v]]);
            result.push_back(contour[indices[w]]);
            indices.erase(indices.begin() + v);
            --remaining;
            budget = 2 * remaining;
        }
        else
        {
            --budget;
        }
    }
    return true;
}
