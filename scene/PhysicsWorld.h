#pragma once
#include "reflection/Object.h"

// The base of a scene's physics world, held by the world's "PhysicsWorld" property and stepped by the
// world's tick. The physics layer registers the concrete class ("CPhysicsWorld2D"); without it a
// scene simply has no physics world. Registered abstract (no instances of this class itself); the
// operations do nothing here so its default object is a real instance. Main thread only.
class CPhysicsWorld : public CObject
{
    VESK_DECLARE_CLASS(CPhysicsWorld, CObject)
public:
    void InitClass(CPropertyBuilder& builder);

    // Called once the world's properties (this object among them) are read.
    virtual void Initialize() {}
    virtual void OnTick(float dt) {}
    virtual void DebugDraw() {}

    bool m_UseAccelerometer = false;
    // Bodies flagged to destroy themselves below this height do so.
    float m_KillHeight = -9999.0f;
};
