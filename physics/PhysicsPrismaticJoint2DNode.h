#pragma once
#include "physics/PhysicsJoint2DNode.h"

// A slider along "MoveAxis" (normalised in place when the joint is made), anchored on the first body
// unless that one is static. Once made, both offsets hold the local anchors Box2D computed.
class CPhysicsPrismaticJoint2DNode : public CPhysicsJoint2DNode
{
    VESK_DECLARE_CLASS(CPhysicsPrismaticJoint2DNode, CPhysicsJoint2DNode)
public:
    CPhysicsPrismaticJoint2DNode();
    void InitClass(CPropertyBuilder& builder);
    void CreateJoint() override;

    // Stored, and set on the live joint when there is one.
    void SetMotorSpeed(float speed);
    float GetMotorSpeed() const { return m_MotorSpeed; }

    bool m_EnableLimit = false;
    float m_LowerTranslation = -2.0f;
    float m_UpperTranslation = 2.0f;
    bool m_EnableMotor = false;
    float m_MotorSpeed = 0.0f;
    float m_MaxMotorForce = 1.0f;
    Vector2 m_MoveAxis = Vector2(0.0f, 1.0f);
};
