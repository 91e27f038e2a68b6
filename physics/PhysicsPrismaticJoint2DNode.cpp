/*
 * Builds a Box2D prismatic joint that slides along "MoveAxis". CreateJoint makes the axis usable,
 * picks the anchor from a non-static body, and writes the local anchors Box2D computed back into
 * both offsets. It also orders the translation limits, clamps the motor force to zero or more, and
 * wakes both bodies. SetMotorSpeed changes both the stored value and the live joint.
 */
#include "physics/PhysicsPrismaticJoint2DNode.h"

#include "core/Check.h"
#include "physics/PhysicsBody2DNode.h"
#include "physics/PhysicsWorld2D.h"

#include <box2d/box2d.h>

#include <algorithm>

VESK_IMPLEMENT_CLASS(CPhysicsPrismaticJoint2DNode, CClass::CF_Placeable)

CPhysicsPrismaticJoint2DNode::CPhysicsPrismaticJoint2DNode()
{
    m_EditorColor = Color(1.0f, 0.2f, 1.0f, 1.0f);
}

void CPhysicsPrismaticJoint2DNode::InitClass(CPropertyBuilder& builder)
{
    const unsigned char flags = IProperty::PF_Editable;
    builder.add(&m_MoveAxis, "MoveAxis", "Vector2", "Move Axis", flags);
    builder.add(&m_EnableLimit, "EnableLimit", "Bool", "Enable Limit", flags);
    builder.add(&m_LowerTranslation, "LowerTranslation", "Float", "Lower Translation", flags);
    builder.add(&m_UpperTranslation, "UpperTranslation", "Float", "Upper Translation", flags);
    builder.add(&m_EnableMotor, "EnableMotor", "Bool", "Enable Motor", flags);
    builder.add(&m_MotorSpeed, "MotorSpeed", "Float", "Motor Speed", flags);
    builder.add(&m_MaxMotorForce, "MaxMotorForce", "Float", "Max Motor Force", flags);
}

void CPhysicsPrismaticJoint2DNode::CreateJoint()
{
    b2Body* bodyA;
    b2Body* bodyB;
    CPhysicsWorld2D* physics;
    if (!PrepareJoint(bodyA, bodyB, physics))
        return;
    // A zero axis gives Box2D a singular constraint.
    if (!Physics::IsFinite(m_MoveAxis) || m_MoveAxis.Normalize() == 0.0f)
    {
        VeskLog(LOG_General, "%s: the move axis has no direction, (0, 1) is used", Describe());
        m_MoveAxis = Vector2(0.0f, 1.0f);
    }
    // The anchor comes from the first body unless it is static, in which case the second body's
    // anchor is used.
    Vector2 anchor = bodyA->GetType() != b2_staticBody ? m_Body1->GetWorldPoint(m_Offset1)
                                                       : m_Body2->GetWorldPoint(m_Offset2);
    b2PrismaticJointDef def;
    def.Initialize(bodyA, bodyB, Physics::ToB2(anchor), Physics::ToB2(m_MoveAxis));
    // Both offsets are overwritten, so a later rebuild reuses the anchors of this joint.
    m_Offset1 = Physics::ToVector2(def.localAnchorA);
    m_Offset2 = Physics::ToVector2(def.localAnchorB);
    float lower = m_LowerTranslation, upper = m_UpperTranslation;
    // Only the def gets the swapped order: lower 2 and upper -2 become -2..2, while the properties
    // keep their values.
    if (lower > upper)
    {
        VeskLog(LOG_General, "%s: lower translation %g is above upper translation %g, they are swapped", Describe(),
                double(lower), double(upper));
        std::swap(lower, upper);
    }
    def.enableLimit = m_EnableLimit;
    def.lowerTranslation = lower;
    def.upperTranslation = upper;
    def.enableMotor = m_EnableMotor;
    if (m_MaxMotorForce < 0.0f)
        VeskLog(LOG_General, "%s: a negative motor force is taken as 0", Describe());
    // A negative force becomes 0, so the motor can exert no force.
    def.maxMotorForce = std::max(m_MaxMotorForce, 0.0f);
    def.motorSpeed = m_MotorSpeed;
    def.collideConnected = m_CollideConnected;
    if (FinishJoint(physics, def))
    {
        bodyA->SetAwake(true);
        bodyB->SetAwake(true);
    }
}

void CPhysicsPrismaticJoint2DNode::SetMotorSpeed(float speed)
{
    // A non-finite speed is ignored and the previous speed is kept.
    if (!Physics::IsFinite(speed))
        return;
    m_MotorSpeed = speed;
    if (m_Joint)
        static_cast<b2PrismaticJoint*>(m_Joint)->SetMotorSpeed(speed);
}
