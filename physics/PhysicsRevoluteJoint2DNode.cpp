/*
 * Turns the node's hinge settings into a Box2D revolute joint. CreateJoint asks PrepareJoint for
 * the two Box2D bodies and the world, and stops there when it is refused. Otherwise it fills a
 * b2RevoluteJointDef from the properties registered in InitClass and hands it to FinishJoint.
 */
#include "physics/PhysicsRevoluteJoint2DNode.h"

#include "core/Check.h"
#include "physics/PhysicsBody2DNode.h"
#include "physics/PhysicsWorld2D.h"

#include <box2d/box2d.h>

#include <algorithm>

VESK_IMPLEMENT_CLASS(CPhysicsRevoluteJoint2DNode, CClass::CF_Placeable)

CPhysicsRevoluteJoint2DNode::CPhysicsRevoluteJoint2DNode()
{
    m_EditorColor = Color(0.2f, 0.2f, 1.0f, 1.0f);
}

void CPhysicsRevoluteJoint2DNode::InitClass(CPropertyBuilder& builder)
{
    const unsigned char flags = IProperty::PF_Editable;
    builder.add(&m_EnableLimit, "EnableLimit", "Bool", "Enable Limit", flags);
    builder.add(&m_ReferenceAngle, "ReferenceAngle", "Float", "Reference Angle", flags);
    builder.add(&m_LowerAngle, "LowerAngle", "Float", "Lower Angle", flags);
    builder.add(&m_UpperAngle, "UpperAngle", "Float", "Upper Angle", flags);
    builder.add(&m_EnableMotor, "EnableMotor", "Bool", "Enable Motor", flags);
    builder.add(&m_MotorSpeed, "MotorSpeed", "Float", "Motor Speed", flags);
    builder.add(&m_MaxMotorTorque, "MaxMotorTorque", "Float", "Max Motor Torque", flags);
}

void CPhysicsRevoluteJoint2DNode::CreateJoint()
{
    b2Body* bodyA;
    b2Body* bodyB;
    CPhysicsWorld2D* physics;
    if (!PrepareJoint(bodyA, bodyB, physics))
        return;
    b2RevoluteJointDef def;
    // Initialize takes the anchor as a world point, so Offset1 is carried into world space through
    // the first body. It also derives a reference angle from the bodies' current angles, which the
    // property below then overwrites.
    def.Initialize(bodyA, bodyB, Physics::ToB2(m_Body1->GetWorldPoint(m_Offset1)));
    m_Offset2 = Vector2();
    // Degrees to radians: a limit of 90 becomes about 1.5708.
    float lower = m_LowerAngle * Physics::DegToRad;
    float upper = m_UpperAngle * Physics::DegToRad;
    // Example: Lower 45 and Upper -30 convert to 0.7854 and -0.5236, are logged and swapped, and
    // the limit runs from -0.5236 to 0.7854.
    if (lower > upper)
    {
        VeskLog(LOG_General, "%s: lower angle %g is above upper angle %g, they are swapped", Describe(),
                double(m_LowerAngle), double(m_UpperAngle));
        std::swap(lower, upper);
    }
    def.enableLimit = m_EnableLimit;
    def.lowerAngle = lower;
    def.upperAngle = upper;
    def.referenceAngle = m_ReferenceAngle * Physics::DegToRad;
    def.enableMotor = m_EnableMotor;
    def.motorSpeed = m_MotorSpeed;
    if (m_MaxMotorTorque < 0.0f)
        VeskLog(LOG_General, "%s: a negative motor torque is taken as 0", Describe());
    // Example: -5 is logged and becomes 0, so the motor can exert no torque.
    def.maxMotorTorque = std::max(m_MaxMotorTorque, 0.0f);
    def.collideConnected = m_CollideConnected;
    // A sleeping body does not react to a new joint, so both are woken only when FinishJoint
    // reports success.
    if (FinishJoint(physics, def))
    {
        bodyA->SetAwake(true);
        bodyB->SetAwake(true);
    }
}
