#pragma once
#include "physics/PhysicsJoint2DNode.h"

// A distance joint between the anchors: a rigid rod with "FrequencyHz" 0, else a spring. "Length" 0
// keeps the distance the anchors have when the joint is made. With shrinking allowed (not reflected;
// the game's strands set it) the spring pulls when stretched and never pushes when compressed.
class CPhysicsDistanceJoint2DNode : public CPhysicsJoint2DNode
{
    VESK_DECLARE_CLASS(CPhysicsDistanceJoint2DNode, CPhysicsJoint2DNode)
public:
    CPhysicsDistanceJoint2DNode();
    void InitClass(CPropertyBuilder& builder);
    void CreateJoint() override;

    // Stored, and applied to the live joint.
    void SetAllowShrink(bool allow);
    bool GetAllowShrink() const { return m_AllowShrink; }
    // The live joint only (the properties stay); logged and ignored without one.
    void SetFrequency(float frequencyHz);
    void SetDampingRatio(float ratio);
    void SetLength(float length);
    // The live joint's rest length; 0 without one.
    float GetLength() const;

    float m_FrequencyHz = 0.0f;
    float m_DampingRatio = 0.0f;
    float m_Length = 0.0f;
    bool m_AllowShrink = false;

private:
    void ApplyLiveSpring();

    // The live joint's settings in the engine's terms (Box2D keeps stiffness and damping only).
    float m_LiveLength = 0.0f;
    float m_LiveFrequency = 0.0f;
    float m_LiveDampingRatio = 0.0f;
};
