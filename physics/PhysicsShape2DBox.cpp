/*
 * Builds a box fixture by passing half extents, position and rotation to Physics::BuildBox, after
 * the shared settings from the base BuildShape.
 */
#include "physics/PhysicsShape2DBox.h"

#include "core/Check.h"
#include "physics/PhysicsTypes.h"
#include "physics/PolygonBuilder.h"

#include <cmath>

VESK_IMPLEMENT_CLASS(CPhysicsShape2DBox, 0)

void CPhysicsShape2DBox::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Size, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Rotation, IProperty::PF_Editable);
}

void CPhysicsShape2DBox::BuildShape(b2FixtureDef& def, CPhysicsBody2DNode* body)
{
    CPhysicsShape2D::BuildShape(def, body);
    // Example: Size (2, -4) gives half extents (1, -2), which are logged and made (1, 2). A
    // Rotation of 30 reaches BuildBox as about -0.5236 radians.
    Vector2 half = m_Size * 0.5f;
    if (half.x < 0.0f || half.y < 0.0f)
    {
        VeskLog(LOG_General, "CPhysicsShape2DBox: negative size (%g, %g), its absolute value is used", double(m_Size.x),
                double(m_Size.y));
        half = Vector2(std::fabs(half.x), std::fabs(half.y));
    }
    // The authored rotation turns the other way round from Box2D's.
    VESK_CHECK(Physics::BuildBox(half.x, half.y, m_LocalPosition, -m_Rotation * Physics::DegToRad, m_Shape),
               "CPhysicsShape2DBox: size (%g, %g) has no area, the shape is left out", double(m_Size.x),
               double(m_Size.y));
    // The fixture definition points at the member polygon, which Box2D copies when it creates the
    // fixture.
    def.shape = &m_Shape;
}

void CPhysicsShape2DBox::Resize(float factor)
{
    // Example: Size (2, 2) with factor 0.5 becomes (3, 3), and with factor -0.5 becomes (1, 1).
    m_Size += m_Size * factor;
}
