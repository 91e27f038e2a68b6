/*
 * Builds a convex polygon fixture from the authored vertices through Physics::BuildPolygon, first
 * widening lists of one or two points. Resize and property edits set m_Modified, which callers
 * read with IsModified and reset with ClearModified.
 */
#include "physics/PhysicsShape2DConvex.h"

#include "core/Check.h"
#include "physics/PhysicsBody2DNode.h"
#include "physics/PhysicsTypes.h"
#include "physics/PolygonBuilder.h"

VESK_IMPLEMENT_CLASS(CPhysicsShape2DConvex, 0)

void CPhysicsShape2DConvex::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Vertices, IProperty::PF_Editable);
}

void CPhysicsShape2DConvex::BuildShape(b2FixtureDef& def, CPhysicsBody2DNode* body)
{
    CPhysicsShape2D::BuildShape(def, body);
    VESK_CHECK(!m_Vertices.empty(), "CPhysicsShape2DConvex: no vertices, the shape is left out");
    // The authored list stays as it is; only the built polygon is widened.
    std::vector<Vector2> points = m_Vertices;
    if (points.size() < 3)
    {
        // Example: a single point (2, 3) gains (1, 2) and (3, 2). With two points, the same pair
        // is added around the first one.
        const Vector2 p = points.front();
        points.push_back(Vector2(p.x - 1.0f, p.y - 1.0f));
        points.push_back(Vector2(p.x + 1.0f, p.y - 1.0f));
    }
    switch (Physics::BuildPolygon(points, m_Shape))
    {
    // Returns before def.shape is set, so the body gets no fixture for this shape.
    case Physics::PR_Degenerate:
        VeskLog(LOG_General,
                "CPhysicsShape2DConvex: the %u vertices are collinear or too close together, the shape is left out",
                unsigned(m_Vertices.size()));
        return;
    case Physics::PR_Simplified:
        VeskLog(LOG_General,
                "CPhysicsShape2DConvex: the hull of the %u vertices has more than %d corners, the flattest are dropped",
                unsigned(m_Vertices.size()), b2_maxPolygonVertices);
        // A simplified polygon is still used.
        break;
    case Physics::PR_Built:
        break;
    }
    def.shape = &m_Shape;
}

void CPhysicsShape2DConvex::Resize(float factor)
{
    for (Vector2& v : m_Vertices)
        v += v * factor;
    m_Modified = true;
    // The fixture is a copy of the polygon: only a new body picks the change up.
    if (m_Body && m_Body->GetBody())
    {
        // Only a body that already exists is rebuilt, so this shape's fixture is made again from
        // the scaled vertices.
        m_Body->DestroyBody();
        m_Body->CreateBody();
    }
}

// Any edited property marks the shape, not only Vertices.
void CPhysicsShape2DConvex::OnPropertyPostChange(IProperty* property)
{
    CPhysicsShape2D::OnPropertyPostChange(property);
    m_Modified = true;
}
