/*
 * Turns Box2D's debug-draw callbacks into line, line-loop and triangle-fan calls on the installed
 * renderer, converting Box2D vectors and colours first. Every callback returns without drawing
 * while no renderer is set. Circles become 32-point polygons, solid shapes are filled with a
 * dimmed translucent colour and then outlined, and transforms and points are drawn as short axis
 * lines and small squares.
 */
#include "physics/Box2DDebugDraw.h"

#include "physics/PhysicsTypes.h"

#include <cmath>
#include <vector>

namespace
{
// The channels are copied one by one, alpha included.
Color ToColor(const b2Color& c)
{
    return Color(c.r, c.g, c.b, c.a);
}

std::vector<Vector2> ToPoints(const b2Vec2* vertices, int32 count)
{
    std::vector<Vector2> points;
    // A null array or a count of zero or less yields no points, so the renderer receives a count
    // of 0.
    if (vertices && count > 0)
        for (int32 i = 0; i < count; ++i)
            points.push_back(Physics::ToVector2(vertices[i]));
    return points;
}

std::vector<Vector2> CirclePoints(const b2Vec2& center, float radius)
{
    // Points start at angle 0 and go counter-clockwise in steps of 2π/32, about 0.196 radians; the
    // last point is one step short of the first because the line loop closes the shape.
    std::vector<Vector2> points(Box2DDebugDraw::CircleSegments);
    const float step = 2.0f * b2_pi / float(Box2DDebugDraw::CircleSegments);
    for (int i = 0; i < Box2DDebugDraw::CircleSegments; ++i)
    {
        float angle = step * float(i);
        points[i] = Vector2(center.x + radius * std::cos(angle), center.y + radius * std::sin(angle));
    }
    return points;
}

void Solid(IPhysicsDebugRenderer* renderer, const std::vector<Vector2>& points, const b2Color& color)
{
    // The fill halves each colour channel and fixes alpha at 0.5, whatever the colour's own alpha:
    // red (1,0,0) fills as (0.5,0,0,0.5). The outline keeps the full colour.
    Color fill(0.5f * color.r, 0.5f * color.g, 0.5f * color.b, 0.5f);
    // The fan is drawn before the loop so the outline lands on top of the fill.
    renderer->DrawTriangleFan(points.data(), unsigned(points.size()), fill);
    renderer->DrawLineLoop(points.data(), unsigned(points.size()), ToColor(color));
}
} // namespace

void Box2DDebugDraw::DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color)
{
    if (!s_Renderer)
        return;
    std::vector<Vector2> points = ToPoints(vertices, vertexCount);
    s_Renderer->DrawLineLoop(points.data(), unsigned(points.size()), ToColor(color));
}

void Box2DDebugDraw::DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color)
{
    if (s_Renderer)
        Solid(s_Renderer, ToPoints(vertices, vertexCount), color);
}

void Box2DDebugDraw::DrawCircle(const b2Vec2& center, float radius, const b2Color& color)
{
    if (!s_Renderer)
        return;
    std::vector<Vector2> points = CirclePoints(center, radius);
    s_Renderer->DrawLineLoop(points.data(), unsigned(points.size()), ToColor(color));
}

void Box2DDebugDraw::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color)
{
    if (!s_Renderer)
        return;
    Solid(s_Renderer, CirclePoints(center, radius), color);
    // The line runs from the centre to centre + radius·axis, so with a unit-length axis it ends on
    // the rim.
    s_Renderer->DrawLine(Physics::ToVector2(center), Physics::ToVector2(center + radius * axis), ToColor(color));
}

void Box2DDebugDraw::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color)
{
    if (s_Renderer)
        s_Renderer->DrawLine(Physics::ToVector2(p1), Physics::ToVector2(p2), ToColor(color));
}

void Box2DDebugDraw::DrawTransform(const b2Transform& xf)
{
    if (!s_Renderer)
        return;
    const Vector2 origin = Physics::ToVector2(xf.p);
    // Each axis runs AxisLength (0.4) units along a column of the rotation.
    s_Renderer->DrawLine(origin, Physics::ToVector2(xf.p + AxisLength * xf.q.GetXAxis()), Color(1, 0, 0, 1));
    s_Renderer->DrawLine(origin, Physics::ToVector2(xf.p + AxisLength * xf.q.GetYAxis()), Color(0, 1, 0, 1));
}

void Box2DDebugDraw::DrawPoint(const b2Vec2& p, float size, const b2Color& color)
{
    if (!s_Renderer)
        return;
    // The half side is 0.005 per unit of size, so size 4 gives a square 0.04 units across.
    const float h = 0.005f * size;
    const Vector2 square[4] = {{p.x - h, p.y - h}, {p.x + h, p.y - h}, {p.x + h, p.y + h}, {p.x - h, p.y + h}};
    s_Renderer->DrawLineLoop(square, 4, ToColor(color));
}
