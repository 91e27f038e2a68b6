/*
 * Builds a circle fixture at LocalPosition after the shared settings. Radius and position must be
 * finite, and the radius must be positive.
 */
#include "physics/PhysicsShape2DCircle.h"

#include "core/Check.h"
#include "physics/PhysicsTypes.h"

VESK_IMPLEMENT_CLASS(CPhysicsShape2DCircle, 0)

void CPhysicsShape2DCircle::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Radius, IProperty::PF_Editable);
}

void CPhysicsShape2DCircle::BuildShape(b2FixtureDef& def, CPhysicsBody2DNode* body)
{
    CPhysicsShape2D::BuildShape(def, body);
    VESK_CHECK(Physics::IsFinite(m_Radius) && m_Radius > 0.0f && Physics::IsFinite(m_LocalPosition),
               "CPhysicsShape2DCircle: radius %g is not positive, the shape is left out", double(m_Radius));
    m_Shape.m_radius = m_Radius;
    m_Shape.m_p = Physics::ToB2(m_LocalPosition);
    def.shape = &m_Shape;
}

void CPhysicsShape2DCircle::Resize(float factor)
{
    // Example: radius 1 with factor 0.5 becomes 1.5, and with factor -1 becomes 0.
    m_Radius += m_Radius * factor;
}
