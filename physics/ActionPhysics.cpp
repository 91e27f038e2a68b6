/*
 * Implements the action language's physics interface by casting each target node to a 2D physics
 * body node and forwarding the call to it. A single static instance is registered through
 * InstallActionPhysics and unregistered by passing null. A null node or one that is not a body
 * node makes each setter a no-op and makes IsBody and HasBody return false.
 */
#include "physics/ActionPhysics.h"

#include "core/Check.h"
#include "physics/PhysicsBody2DNode.h"

namespace
{
// Static storage keeps the installed pointer valid until RemovePhysicsActions clears it.
CActionPhysics s_ActionPhysics;

CPhysicsBody2DNode* AsBody(CNode* node)
{
    // Null is checked here so every caller can pass its node straight through.
    return node ? Cast<CPhysicsBody2DNode>(node) : nullptr;
}
}

bool CActionPhysics::IsBody(CNode* node)
{
    return AsBody(node) != nullptr;
}

bool CActionPhysics::HasBody(CNode* node)
{
    CPhysicsBody2DNode* body = AsBody(node);
    // A body node can exist without a created body; HasBody needs both.
    return body && body->GetBody();
}

void CActionPhysics::DestroyBody(CNode* node)
{
    if (CPhysicsBody2DNode* body = AsBody(node))
        body->DestroyBody();
}

void CActionPhysics::SetBodyType(CNode* node, int type)
{
    CPhysicsBody2DNode* body = AsBody(node);
    if (!body)
        return;
    // The int comes from the action language; values outside PBT_Dynamic..PBT_Kinematic are
    // reported with the node's name before the cast.
    VESK_CHECK(type >= PBT_Dynamic && type <= PBT_Kinematic, "SetBodyType: unknown body type %d for '%s'", type,
               body->GetName().c_str());
    body->SetBodyType(EPhysBodyType(type));
}

void CActionPhysics::SetLinearVelocity(CNode* node, const Vector2& velocity)
{
    if (CPhysicsBody2DNode* body = AsBody(node))
        body->SetLinearVelocity(velocity);
}

void CActionPhysics::SetAngularVelocity(CNode* node, float velocity)
{
    if (CPhysicsBody2DNode* body = AsBody(node))
        body->SetAngularVelocity(velocity);
}

void CActionPhysics::SetBodyPosition(CNode* node, const Vector3& position)
{
    if (CPhysicsBody2DNode* body = AsBody(node))
        body->SetPosition(position);
}

void CActionPhysics::SetBodyRotation(CNode* node, float degrees)
{
    // Only the z angle is set; x and y are zero for a 2D body.
    if (CPhysicsBody2DNode* body = AsBody(node))
        body->SetRotation(Vector3(0.0f, 0.0f, degrees));
}

void InstallPhysicsActions()
{
    InstallActionPhysics(&s_ActionPhysics);
}

void RemovePhysicsActions()
{
    InstallActionPhysics(nullptr);
}
