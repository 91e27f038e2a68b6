/*
 * Builds a Box2D mouse joint that pulls the second body towards a target point. The target must be
 * finite or no joint is made. Negative force, frequency and damping are logged and taken as 0, and
 * b2LinearStiffness turns frequency and ratio into Box2D's stiffness and damping.
 */
#include "physics/PhysicsMouseJoint2DNode.h"

#include "physics/PhysicsBody2DNode.h"
#include "physics/PhysicsWorld2D.h"

#include <box2d/box2d.h>

#include <algorithm>

VESK_IMPLEMENT_CLASS(CPhysicsMouseJoint2DNode, CClass::CF_Placeable)

CPhysicsMouseJoint2DNode::CPhysicsMouseJoint2DNode()
{
    m_EditorColor = Color(1.0f, 0.2f, 1.0f, 1.0f);
}

void CPhysicsMouseJoint2DNode::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Target, IProperty::PF_Editable);
    VESK_PROPERTY(builder, MaxForce, IProperty::PF_Editable);
    VESK_PROPERTY(builder, FrequencyHz, IProperty::PF_Editable);
    VESK_PROPERTY(builder, DampingRatio, IProperty::PF_Editable);
}

void CPhysicsMouseJoint2DNode::CreateJoint()
{
    b2Body* bodyA;
    b2Body* bodyB;
    CPhysicsWorld2D* physics;
    if (!PrepareJoint(bodyA, bodyB, physics))
        return;
    // Box2D asserts on every one of these.
    if (!Physics::IsFinite(m_Target))
    {
        Physics::LogPhysics("%s: the target is not a number, no joint is made", Describe());
        return;
    }
    // Written as !(x >= 0), so a NaN also triggers the message.
    if (!(m_MaxForce >= 0.0f) || !(m_FrequencyHz >= 0.0f) || !(m_DampingRatio >= 0.0f))
        Physics::LogPhysics("%s: negative force, frequency or damping ratio is taken as 0", Describe());
    b2MouseJointDef def;
    def.bodyA = bodyA;
    def.bodyB = bodyB;
    def.target = Physics::ToB2(m_Target);
    // Both the sign test and IsFinite guard each value, so NaN and infinity become 0 as well.
    def.maxForce = m_MaxForce >= 0.0f && Physics::IsFinite(m_MaxForce) ? m_MaxForce : 0.0f;
    float frequency = m_FrequencyHz >= 0.0f && Physics::IsFinite(m_FrequencyHz) ? m_FrequencyHz : 0.0f;
    float ratio = m_DampingRatio >= 0.0f && Physics::IsFinite(m_DampingRatio) ? m_DampingRatio : 0.0f;
    b2LinearStiffness(def.stiffness, def.damping, frequency, ratio, bodyA, bodyB);
    def.collideConnected = m_CollideConnected;
    // The world gets the frequency and ratio in engine terms. Both bodies are woken so a sleeping
    // body starts following the target at once.
    if (auto* joint = static_cast<b2MouseJoint*>(FinishJoint(physics, def)))
    {
        physics->SetSpringJoint(joint, frequency, ratio);
        joint->SetTarget(def.target);
        bodyA->SetAwake(true);
        bodyB->SetAwake(true);
    }
}

void CPhysicsMouseJoint2DNode::SetTarget(const Vector2& target)
{
    // A non-finite target is dropped silently and the previous one kept.
    if (!Physics::IsFinite(target))
        return;
    m_Target = target;
    if (m_Joint)
        static_cast<b2MouseJoint*>(m_Joint)->SetTarget(Physics::ToB2(target));
}

const Vector2& CPhysicsMouseJoint2DNode::GetTarget()
{
    if (m_Joint)
        m_Target = Physics::ToVector2(static_cast<b2MouseJoint*>(m_Joint)->GetTarget());
    return m_Target;
}
