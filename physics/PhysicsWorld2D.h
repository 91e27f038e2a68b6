#pragma once
#include "core/math/Vector2.h"
#include "physics/Box2DDebugDraw.h"
#include "physics/Box2DJoints.h"
#include "physics/PhysicsTypes.h"
#include "reflection/EngineTypes.h"
#include "scene/PhysicsWorld.h"

#include <vector>

class b2World;
class b2Body;
class b2Joint;
class b2DistanceJoint;
class CPhysicsBody2DNode;

// The scene's 2D physics world: one Box2D world, stepped once per world tick, with a static ground
// body (wrapped in a body node that is not part of the scene) for joints that have no first body.
// Contacts reach body nodes during the step (see CPhysicsBody2DNode::OnBeginContact).
//
// Box2D user data, as this engine sets it: a body's is the CObject that owns it (a body node or a
// blob node), a fixture's the CPhysicsBody2DNode that receives its contacts, a joint's the
// CPhysicsJoint2DNode that owns it; each may be 0.
//
// While Box2D is inside a step (contact callbacks) bodies and joints cannot be destroyed; DestroyBody
// and DestroyJoint then detach them at once and destroy them right after the step. Main thread only.
class CPhysicsWorld2D : public CPhysicsWorld
{
    VESK_DECLARE_CLASS(CPhysicsWorld2D, CPhysicsWorld)
public:
    // Frame steps above this (or zero, negative, not finite) repeat the previous step.
    static constexpr float MaxStep = 0.03448276f;
    static constexpr int VelocityIterations = 8;
    static constexpr int PositionIterations = 3;

    CPhysicsWorld2D();
    ~CPhysicsWorld2D() override;
    void InitClass(CPropertyBuilder& builder);

    // Creates the Box2D world, the ground and the listeners; nothing when it exists already.
    void Initialize() override;
    // One step of dt (see MaxStep), the allow-shrink joints prepared first.
    void OnTick(float dt) override;
    // Refreshes contacts with a zero step and draws through the installed debug renderer.
    void DebugDraw() override;
    void OnRelease() override;
    // "Gravity" reaches the running world at once.
    void OnPropertyPostChange(IProperty* property) override;

    b2World* GetWorld() const { return m_World; }
    CPhysicsBody2DNode* GetGround() const { return m_Ground; }
    float GetLastStep() const { return m_LastStep; }
    // Inside a Box2D step (a contact callback).
    bool IsLocked() const;

    // --- Queries ---
    // The body node of the first dynamic body whose fixture contains the point; null when none.
    CPhysicsBody2DNode* HitTest(const Vector2& point) const;
    // Appends one entry per fixture the segment crosses whose body has a node, in Box2D's order (not
    // by distance); returns how many were appended. A zero-length segment finds nothing.
    unsigned RayCast(const Vector2& from, const Vector2& to, std::vector<RayCastHitData>& hits) const;
    // The crossing nearest to `from` whose body has a node; sensors only when asked.
    bool RayCastNearest(const Vector2& from, const Vector2& to, RayCastHitData& hit, bool sensors = false) const;
    // The body nodes with a fixture whose bounding box overlaps the box (corners in any order), each once.
    unsigned QueryAABB(const Vector2& cornerA, const Vector2& cornerB, std::vector<CPhysicsBody2DNode*>& out) const;

    // --- Bodies and joints (used by the nodes) ---
    // Destroys the body, or when locked detaches it (user data cleared) and destroys it after the step.
    void DestroyBody(b2Body* body);
    void DestroyJoint(b2Joint* joint);
    // Lists or unlists a distance joint for the allow-shrink step, with its rest length.
    void SetShrinkingJoint(b2DistanceJoint* joint, bool allowShrink, float restLength);
    bool IsShrinkingJoint(const b2Joint* joint) const { return m_Shrinking.Contains(joint); }
    // Lists a distance or mouse joint whose spring strength follows the bodies' current masses (frequency 0
    // unlists it); stiffness and damping are recomputed before every step.
    void SetSpringJoint(b2Joint* joint, float frequencyHz, float dampingRatio);
    bool IsSpringJoint(const b2Joint* joint) const { return m_Springs.Contains(joint); }

    // The physics world that owns a Box2D world; null for worlds made elsewhere.
    static CPhysicsWorld2D* FromB2World(const b2World* world);
    // The body node behind a Box2D body (its user data), or null.
    static CPhysicsBody2DNode* GetBodyNode(const b2Body* body);

    // --- Reflected ---
    Vector2 m_Gravity = Vector2(0.0f, -9.8f);
    Vector2 m_AABBMin = Vector2(-1000.0f, -1000.0f); // stored and saved; the simulation has no bounds
    Vector2 m_AABBMax = Vector2(1000.0f, 1000.0f);

private:
    class CListener;

    void FlushDeferred();
    // Before the Box2D world goes: every node that still points into it lets go.
    void DetachNodes();

    float m_LastStep = 0.016666668f;
    b2World* m_World = nullptr;
    CPhysicsBody2DNode* m_Ground = nullptr;
    CListener* m_ContactListener = nullptr;
    Box2DDebugDraw m_DebugDraw;
    Physics::CSpringJoints m_Springs;
    Physics::CShrinkingJoints m_Shrinking;
    std::vector<b2Body*> m_DeferredBodies;
    std::vector<b2Joint*> m_DeferredJoints;
};
