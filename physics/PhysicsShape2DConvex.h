#pragma once
#include "physics/PhysicsShape2D.h"

#include <box2d/b2_polygon_shape.h>

#include <vector>

// The convex hull of "Vertices", in body coordinates. One or two authored points are widened into a
// polygon by appending (p.x - 1, p.y - 1) and (p.x + 1, p.y - 1) of the first point; more corners than
// Box2D takes are reduced by dropping the flattest ones (logged).
class CPhysicsShape2DConvex : public CPhysicsShape2D
{
    VESK_DECLARE_CLASS(CPhysicsShape2DConvex, CPhysicsShape2D)
public:
    void InitClass(CPropertyBuilder& builder);
    void BuildShape(b2FixtureDef& def, CPhysicsBody2DNode* body) override;
    // Scales the vertices, then rebuilds the owning body so the fixture follows.
    void Resize(float factor) override;
    void OnPropertyPostChange(IProperty* property) override;

    bool IsModified() const { return m_Modified; }
    void ClearModified() { m_Modified = false; }

    std::vector<Vector2> m_Vertices;

private:
    bool m_Modified = false;
    b2PolygonShape m_Shape;
};
