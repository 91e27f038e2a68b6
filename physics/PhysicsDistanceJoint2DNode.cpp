/*
 * Builds and tunes a Box2D distance joint between the anchors of the two body nodes. CreateJoint
 * runs the base class checks, lets Box2D measure the distance between the anchors, uses "Length"
 * in its place when that is a positive finite number, and clamps frequency and damping ratio to
 * zero or more. The results are kept as the live length, frequency and ratio. Afterwards the
 * setters change only these live values; each change goes to the joint's spring and is passed to
 * the physics world again, together with the shrink setting.
 */
#include "physics/PhysicsDistanceJoint2DNode.h"

#include "physics/Box2DJoints.h"
#include "physics/PhysicsBody2DNode.h"
#include "physics/PhysicsWorld2D.h"

#include <box2d/box2d.h>

VESK_IMPLEMENT_CLASS(CPhysicsDistanceJoint2DNode, CClass::CF_Placeable)

CPhysicsDistanceJoint2DNode::CPhysicsDistanceJoint2DNode()
{
    m_EditorColor = Color(1.0f, 1.0f, 0.1f, 1.0f);
}

void CPhysicsDistanceJoint2DNode::InitClass(CPropertyBuilder& builder)
{
    const unsigned char flags = IProperty::PF_Editable;
    builder.add(&m_Length, "Length", "Float", "Length", flags);
    builder.add(&m_FrequencyHz, "FrequencyHz", "Float", "Frequency in Hz", flags);
    builder.add(&m_DampingRatio, "DampingRatio", "Float", "Damping ratio 0-1", flags);
}

void CPhysicsDistanceJoint2DNode::CreateJoint()
{
    b2Body* bodyA;
    b2Body* bodyB;
    CPhysicsWorld2D* physics;
    if (!PrepareJoint(bodyA, bodyB, physics))
        return;
    b2DistanceJointDef def;
    // Initialize writes the distance between the two world anchors into def.length: anchors at
    // (0,0) and (3,4) give 5.
    def.Initialize(bodyA, bodyB, Physics::ToB2(m_Body1->GetWorldPoint(m_Offset1)),
                   Physics::ToB2(m_Body2->GetWorldPoint(m_Offset2)));
    float rest = def.length;
    // With the anchors above, a "Length" of 0 keeps 5 and 7 replaces it, while -2 or NaN is logged
    // and 5 is kept.
    if (m_Length != 0.0f)
    {
        if (Physics::IsFinite(m_Length) && m_Length > 0.0f)
            rest = m_Length;
        else
            Physics::LogPhysics("%s: length %g is not usable, the anchors' distance %g is kept", Describe(),
                                double(m_Length), double(rest));
    }
    // A NaN fails both comparisons, so it is not logged here, but the IsFinite tests below still
    // turn it into 0.
    if (m_FrequencyHz < 0.0f || m_DampingRatio < 0.0f)
        Physics::LogPhysics("%s: negative frequency or damping ratio is taken as 0", Describe());
    m_LiveLength = rest;
    m_LiveFrequency = Physics::IsFinite(m_FrequencyHz) ? std::max(m_FrequencyHz, 0.0f) : 0.0f;
    m_LiveDampingRatio = Physics::IsFinite(m_DampingRatio) ? std::max(m_DampingRatio, 0.0f) : 0.0f;
    // The world is told about the spring and shrink settings only after FinishJoint returns a
    // joint. A failed creation leaves the live values set but nothing using them.
    Physics::SetupDistanceJointDef(def, m_LiveLength, m_LiveFrequency, m_LiveDampingRatio);
    def.collideConnected = m_CollideConnected;
    auto* joint = static_cast<b2DistanceJoint*>(FinishJoint(physics, def));
    if (joint)
    {
        physics->SetSpringJoint(joint, m_LiveFrequency, m_LiveDampingRatio);
        physics->SetShrinkingJoint(joint, m_AllowShrink, m_LiveLength);
    }
}

void CPhysicsDistanceJoint2DNode::SetAllowShrink(bool allow)
{
    // Stored even without a joint, so the next CreateJoint passes it to the world.
    m_AllowShrink = allow;
    if (!m_Joint)
        return;
    if (CPhysicsWorld2D* physics = CPhysicsWorld2D::FromB2World(m_Joint->GetBodyA()->GetWorld()))
        physics->SetShrinkingJoint(static_cast<b2DistanceJoint*>(m_Joint), allow, m_LiveLength);
}

void CPhysicsDistanceJoint2DNode::SetFrequency(float frequencyHz)
{
    if (!m_Joint)
    {
        Physics::LogPhysics("%s has no joint to set the frequency of", Describe());
        return;
    }
    // Only the live value changes; m_FrequencyHz stays, so a property change, which rebuilds the
    // joint, brings back the property's value.
    m_LiveFrequency = Physics::IsFinite(frequencyHz) ? std::max(frequencyHz, 0.0f) : 0.0f;
    ApplyLiveSpring();
}

void CPhysicsDistanceJoint2DNode::SetDampingRatio(float ratio)
{
    if (!m_Joint)
    {
        Physics::LogPhysics("%s has no joint to set the damping ratio of", Describe());
        return;
    }
    m_LiveDampingRatio = Physics::IsFinite(ratio) ? std::max(ratio, 0.0f) : 0.0f;
    ApplyLiveSpring();
}

void CPhysicsDistanceJoint2DNode::SetLength(float length)
{
    if (!m_Joint)
    {
        Physics::LogPhysics("%s has no joint to set the length of", Describe());
        return;
    }
    // An unusable length is logged and the previous live length stays in force.
    if (!Physics::IsFinite(length) || length <= 0.0f)
    {
        Physics::LogPhysics("%s: length %g is not usable", Describe(), double(length));
        return;
    }
    m_LiveLength = length;
    ApplyLiveSpring();
}

float CPhysicsDistanceJoint2DNode::GetLength() const
{
    // Without a joint this is 0, even when "Length" holds a value.
    return m_Joint ? m_LiveLength : 0.0f;
}

void CPhysicsDistanceJoint2DNode::ApplyLiveSpring()
{
    // Callers have already checked m_Joint; this assumes a live joint.
    auto* joint = static_cast<b2DistanceJoint*>(m_Joint);
    Physics::SetDistanceJointSpring(joint, m_LiveLength, m_LiveFrequency, m_LiveDampingRatio);
    if (CPhysicsWorld2D* physics = CPhysicsWorld2D::FromB2World(joint->GetBodyA()->GetWorld()))
    {
        physics->SetSpringJoint(joint, m_LiveFrequency, m_LiveDampingRatio);
        physics->SetShrinkingJoint(joint, m_AllowShrink, m_LiveLength);
    }
}
