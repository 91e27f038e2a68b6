#pragma once
#include "physics/PhysicsJoint2DNode.h"

// A hinge at the first body's "Offset1" (the second offset plays no part and reads (0, 0) once the
// joint is made), with an optional angle limit and motor. Angles in degrees, motor speed in radians
// per second.
class CPhysicsRevoluteJoint2DNode : public CPhysicsJoint2DNode
{
    VESK_DECLARE_CLASS(CPhysicsRevoluteJoint2DNode, CPhysicsJoint2DNode)
public:
    CPhysicsRevoluteJoint2DNode();
    void InitClass(CPropertyBuilder& builder);
    void CreateJoint() override;

    bool m_EnableLimit = false;
    float m_LowerAngle = 0.0f;
    float m_UpperAngle = 0.0f;
    float m_ReferenceAngle = 0.0f;
    bool m_EnableMotor = false;
    float m_MotorSpeed = 0.0f;
    float m_MaxMotorTorque = 0.0f;
};
