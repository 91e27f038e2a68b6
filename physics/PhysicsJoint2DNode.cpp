/*
 * Base logic for joint nodes: links the two body references to a Box2D joint that subclasses build
 * through CreateJoint. OnPostLoad fills empty references with the ground, registers with the other
 * bodies and then tries CreateJoint. PrepareJoint and FinishJoint wrap each subclass's build: the
 * first gates it, the second stores the joint and tags it with this node. A file-wide list of
 * every constructed joint lets ForgetBodyEverywhere clear a body from all of them. Bodies and the
 * world call back through OnBodyReleased and OnBox2DJointLost.
 */
#include "physics/PhysicsJoint2DNode.h"

#include "core/Check.h"
#include "physics/PhysicsBody2DNode.h"
#include "physics/PhysicsWorld2D.h"
#include "scene/World.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <string>
#include <vector>

VESK_IMPLEMENT_CLASS(CPhysicsJoint2DNode, 0)

namespace
{
std::vector<CPhysicsJoint2DNode*> s_LiveJoints;
}

CPhysicsJoint2DNode::CPhysicsJoint2DNode()
{
    SetFlag(NF_WantsPostLoad);
    // Every constructed joint is listed until its destructor runs, whether or not it ever gets a
    // Box2D joint.
    s_LiveJoints.push_back(this);
}

CPhysicsJoint2DNode::~CPhysicsJoint2DNode()
{
    s_LiveJoints.erase(std::remove(s_LiveJoints.begin(), s_LiveJoints.end(), this), s_LiveJoints.end());
}

void CPhysicsJoint2DNode::InitClass(CPropertyBuilder& builder)
{
    const unsigned char flags = IProperty::PF_Editable;
    builder.add(&m_Body1, "Body1", TTypeName<CPhysicsBody2DNode*>::Get(), "First Body", flags);
    builder.add(&m_Offset1, "Offset1", "Vector2", "Local anchor point of first body", flags);
    builder.add(&m_Body2, "Body2", TTypeName<CPhysicsBody2DNode*>::Get(), "Second Body", flags);
    builder.add(&m_Offset2, "Offset2", "Vector2", "Local anchor point of second body", flags);
    builder.add(&m_CollideConnected, "CollideConnected", "Bool", "Collide connetec bodies", flags);
}

void CPhysicsJoint2DNode::OnRelease()
{
    DestroyJoint();
    // Only references that registered are unregistered; the ground never is.
    if (m_Body1 && m_Registered1)
        m_Body1->UnregisterJoint(this);
    if (m_Body2 && m_Registered2)
        m_Body2->UnregisterJoint(this);
    m_Registered1 = m_Registered2 = false;
    CNode::OnRelease();
}

void CPhysicsJoint2DNode::OnPropertyPostChange(IProperty* property)
{
    // Destroying first is required: CreateJoint returns early while m_Joint is set.
    DestroyJoint();
    CreateJoint();
}

void CPhysicsJoint2DNode::OnPostLoad()
{
    CNode::OnPostLoad();
    CWorld* world = GetWorld();
    // CreatePhysicsWorld2D makes the world when needed, so the ground exists to fill empty
    // references.
    CPhysicsWorld2D* physics = world ? Cast<CPhysicsWorld2D>(world->CreatePhysicsWorld2D()) : nullptr;
    CPhysicsBody2DNode* ground = physics ? physics->GetGround() : nullptr;
    // A body that is the ground is neither registered nor replaced. An already registered body is
    // left as is, so a second OnPostLoad registers nothing twice.
    if (m_Body1 && !m_Registered1 && m_Body1 != ground)
    {
        m_Body1->RegisterJoint(this);
        m_Registered1 = true;
    }
    else if (!m_Body1)
        m_Body1 = ground;
    if (m_Body2 && !m_Registered2 && m_Body2 != ground)
    {
        m_Body2->RegisterJoint(this);
        m_Registered2 = true;
    }
    else if (!m_Body2)
        m_Body2 = ground;
    CreateJoint();
}

void CPhysicsJoint2DNode::DestroyJoint()
{
    if (!m_Joint)
        return;
    b2Joint* joint = m_Joint;
    // The member is cleared before the world is asked to destroy the joint, so this node no longer
    // refers to it whatever that destruction does.
    m_Joint = nullptr;
    if (CPhysicsWorld2D* physics = CPhysicsWorld2D::FromB2World(joint->GetBodyA()->GetWorld()))
        physics->DestroyJoint(joint);
}

Vector2 CPhysicsJoint2DNode::GetWorldPointA() const
{
    if (m_Joint)
        return Physics::ToVector2(m_Joint->GetAnchorA());
    // Without a body, the offset itself is taken as the world point.
    return m_Body1 ? m_Body1->GetWorldPoint(m_Offset1) : m_Offset1;
}

Vector2 CPhysicsJoint2DNode::GetWorldPointB() const
{
    if (m_Joint)
        return Physics::ToVector2(m_Joint->GetAnchorB());
    return m_Body2 ? m_Body2->GetWorldPoint(m_Offset2) : m_Offset2;
}

void CPhysicsJoint2DNode::OnBodyReleased(CPhysicsBody2DNode* body)
{
    // Both references are checked, since one body may fill both slots.
    if (m_Body1 == body)
    {
        m_Body1 = nullptr;
        m_Registered1 = false;
    }
    if (m_Body2 == body)
    {
        m_Body2 = nullptr;
        m_Registered2 = false;
    }
}

void CPhysicsJoint2DNode::OnBox2DJointLost(b2Joint* joint)
{
    if (m_Joint == joint)
        m_Joint = nullptr;
}

void CPhysicsJoint2DNode::ForgetBodyEverywhere(CPhysicsBody2DNode* body)
{
    for (CPhysicsJoint2DNode* joint : s_LiveJoints)
        joint->OnBodyReleased(body);
}

bool CPhysicsJoint2DNode::PrepareJoint(b2Body*& bodyA, b2Body*& bodyB, CPhysicsWorld2D*& physics)
{
    // Missing bodies are the normal state while a scene loads: no message.
    if (m_Joint || !m_Body1 || !m_Body2 || !m_Body1->GetBody() || !m_Body2->GetBody())
        return false;
    CWorld* world = GetWorld();
    physics = world ? Cast<CPhysicsWorld2D>(world->GetPhysicsWorld()) : nullptr;
    if (!physics || !physics->GetWorld())
        return false;
    bodyA = m_Body1->GetBody();
    bodyB = m_Body2->GetBody();
    VESK_CHECK_V(bodyA != bodyB, false, "%s joins body '%s' to itself, no joint is made", Describe(),
                 m_Body1->GetName().c_str());
    VESK_CHECK_V(bodyA->GetWorld() == physics->GetWorld() && bodyB->GetWorld() == physics->GetWorld(), false,
                 "%s: its bodies belong to another physics world, no joint is made", Describe());
    VESK_CHECK_V(!physics->IsLocked(), false, "%s cannot be made during the physics step", Describe());
    return true;
}

b2Joint* CPhysicsJoint2DNode::FinishJoint(CPhysicsWorld2D* physics, const b2JointDef& def)
{
    m_Joint = physics->GetWorld()->CreateJoint(&def);
    // The user data lets code that holds only the b2Joint find this node.
    if (m_Joint)
        m_Joint->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
    return m_Joint;
}

const char* CPhysicsJoint2DNode::Describe() const
{
    // All joints share one static buffer, so the returned text stays valid only until the next
    // Describe call.
    static std::string text;
    text = std::string(GetClass() ? GetClass()->GetName().c_str() : "Joint") + " '" + GetName().c_str() + "'";
    return text.c_str();
}
