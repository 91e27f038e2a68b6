#pragma once
#include "logic/ActionTargets.h"

// What the action language does to physics bodies ("Velocity", "DestroyBody", "SetBodyType" and the body
// paths of the move and rotate actions), done through the body nodes. Installed by the system at start-up
// with InstallPhysicsActions and removed at shutdown; main thread only.
class CActionPhysics : public IActionPhysics
{
public:
    bool IsBody(CNode* node) override;
    bool HasBody(CNode* node) override;
    void DestroyBody(CNode* node) override;
    void SetBodyType(CNode* node, int type) override;
    void SetLinearVelocity(CNode* node, const Vector2& velocity) override;
    void SetAngularVelocity(CNode* node, float velocity) override;
    void SetBodyPosition(CNode* node, const Vector3& position) override;
    void SetBodyRotation(CNode* node, float degrees) override;
};

void InstallPhysicsActions();
void RemovePhysicsActions();
