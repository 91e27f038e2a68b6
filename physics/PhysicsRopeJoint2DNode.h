#pragma once
#include "physics/PhysicsJoint2DNode.h"

// Keeps the anchors ("Offset1", "Offset2" in body coordinates) at most "MaxLength" apart.
class CPhysicsRopeJoint2DNode : public CPhysicsJoint2DNode
{
    VESK_DECLARE_CLASS(CPhysicsRopeJoint2DNode, CPhysicsJoint2DNode)
public:
    CPhysicsRopeJoint2DNode();
    void InitClass(CPropertyBuilder& builder);
    void CreateJoint() override;

    float m_MaxLength = 3.0f;
};
