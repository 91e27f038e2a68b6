#pragma once
#include "physics/PhysicsJoint2DNode.h"

// Pulls the second body's anchor towards "Target" with a spring of at most "MaxForce"; the first body
// is normally left empty, which makes it the world's ground.
class CPhysicsMouseJoint2DNode : public CPhysicsJoint2DNode
{
    VESK_DECLARE_CLASS(CPhysicsMouseJoint2DNode, CPhysicsJoint2DNode)
public:
    CPhysicsMouseJoint2DNode();
    void InitClass(CPropertyBuilder& builder);
    void CreateJoint() override;

    // Stored, and set on the live joint when there is one.
    void SetTarget(const Vector2& target);
    // The live joint's target when there is one.
    const Vector2& GetTarget();

    Vector2 m_Target;
    float m_MaxForce = 1000.0f;
    float m_FrequencyHz = 5.0f;
    float m_DampingRatio = 0.7f;
};
