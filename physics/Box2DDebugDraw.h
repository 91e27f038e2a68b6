#pragma once
// The physics debug view: Box2D's debug-draw callbacks turned into a few primitives that a renderer
// draws. The renderer is installed process-wide (by the graphics side at start-up); without one the
// debug view draws nothing. Main thread only.
#include "core/math/Color.h"
#include "core/math/Vector2.h"

#include <box2d/b2_draw.h>

// What the debug view needs from the renderer, in world units of the "Main3D" pass.
class IPhysicsDebugRenderer
{
public:
    virtual ~IPhysicsDebugRenderer() = default;

    // Once before a frame's drawing (the GL side unbinds texture unit 0 here).
    virtual void BeginDebugDraw() {}
    // Unblended lines.
    virtual void DrawLine(const Vector2& a, const Vector2& b, const Color& color) = 0;
    virtual void DrawLineLoop(const Vector2* points, unsigned count, const Color& color) = 0;
    // An alpha-blended triangle fan.
    virtual void DrawTriangleFan(const Vector2* points, unsigned count, const Color& color) = 0;
};

class Box2DDebugDraw : public b2Draw
{
public:
    // Segments of a drawn circle.
    static constexpr int CircleSegments = 32;
    // Length of the axes drawn for a transform.
    static constexpr float AxisLength = 0.4f;

    static void SetRenderer(IPhysicsDebugRenderer* renderer) { s_Renderer = renderer; }
    static IPhysicsDebugRenderer* GetRenderer() { return s_Renderer; }

    void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    // Filled in half the colour at alpha 0.5, outlined in the full colour.
    void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
    // Filled and outlined as a polygon, with a line from the centre along the axis.
    void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
    // Red x axis, green y axis.
    void DrawTransform(const b2Transform& xf) override;
    // A small square; `size` is in pixels, about a hundredth of a unit each.
    void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;

private:
    static inline IPhysicsDebugRenderer* s_Renderer = nullptr;
};
