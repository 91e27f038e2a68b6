/*
 * Makes a Box2D joint that caps the distance between two body-local anchors at MaxLength.
 * SetupRopeJointDef builds it into a b2DistanceJointDef. CreateJoint follows the same
 * PrepareJoint, fill and FinishJoint path as the revolute node, and wakes both bodies on success.
 */
#include "physics/PhysicsRopeJoint2DNode.h"

#include "core/Check.h"
#include "physics/Box2DJoints.h"
#include "physics/PhysicsBody2DNode.h"
#include "physics/PhysicsWorld2D.h"

#include <box2d/box2d.h>

VESK_IMPLEMENT_CLASS(CPhysicsRopeJoint2DNode, CClass::CF_Placeable)

CPhysicsRopeJoint2DNode::CPhysicsRopeJoint2DNode()
{
    m_EditorColor = Color(1.0f, 0.2f, 1.0f, 1.0f);
}

void CPhysicsRopeJoint2DNode::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, MaxLength, IProperty::PF_Editable);
    // Listed a second time, as scene data has always carried it.
    builder.add(&m_CollideConnected, "CollideConnected", "Bool", "Collide connetec bodies", IProperty::PF_Editable);
}

void CPhysicsRopeJoint2DNode::CreateJoint()
{
    b2Body* bodyA;
    b2Body* bodyB;
    CPhysicsWorld2D* physics;
    if (!PrepareJoint(bodyA, bodyB, physics))
        return;
    // A non-finite or non-positive length is only logged here. The value itself is still passed on
    // unchanged.
    if (!Physics::IsFinite(m_MaxLength) || m_MaxLength <= 0.0f)
        VeskLog(LOG_General, "%s: maximum length %g is not positive, the anchors are held together", Describe(),
                double(m_MaxLength));
    b2DistanceJointDef def;
    Physics::SetupRopeJointDef(def, bodyA, bodyB, Physics::ToB2(m_Offset1), Physics::ToB2(m_Offset2), m_MaxLength);
    // This is set after SetupRopeJointDef, so the node's own flag is the one the definition ends
    // with.
    def.collideConnected = m_CollideConnected;
    if (FinishJoint(physics, def))
    {
        bodyA->SetAwake(true);
        bodyB->SetAwake(true);
    }
}
