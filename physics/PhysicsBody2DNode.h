#pragma once
#include "core/Signal.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "physics/PhysicsTypes.h"
#include "scene/Node.h"

#include <vector>

class b2Body;
class b2Contact;
class b2Fixture;
class CPhysicsShape2D;
class CPhysicsJoint2DNode;
class CPhysicsWorld2D;

// A scene node that owns one Box2D body built from its "Shapes". The body is created when the node
// joins a world (in the world's 2D physics world, made on demand) and every tick its position and
// angle are copied back into the node's transform, so whatever hangs below follows the simulation.
// The node's local position is a world position: body nodes hang below nodes without translation of
// their own. Reads and forces need the body; without one they return the cached or neutral value and
// do nothing. Main thread only; contact handlers run inside the physics step.
class CPhysicsBody2DNode : public CNode
{
    VESK_DECLARE_CLASS(CPhysicsBody2DNode, CNode)
public:
    using CollisionSignal = Gallant::Signal2<bool, b2Contact*>;

    CPhysicsBody2DNode();
    ~CPhysicsBody2DNode() override;
    void InitClass(CPropertyBuilder& builder);

    // --- Node ---
    void OnRelease() override;
    // Any property change rebuilds the body from scratch (its joints lose their Box2D joints).
    void OnPropertyPostChange(IProperty* property) override;
    void OnInitialize() override;
    // Registered joints are created now that the batch's bodies exist.
    void OnPostLoad() override;
    void OnEditorSelect() override;
    void OnTick(float dt) override;

    // --- Lifecycle ---
    void CreateBody();
    // Replaces every fixture with those the shapes build now.
    void RebuildBody();
    void DestroyBody();
    b2Body* GetBody() const { return m_Body; }
    CPhysicsWorld2D* GetPhysicsWorld() const;

    // --- Placement (degrees; velocities are zeroed and the body woken) ---
    void SetPosition(const Vector3& position);
    void SetRotation(const Vector3& rotation);

    // --- Settings, stored always and applied to the live body ---
    void SetBodyType(EPhysBodyType type);
    void SetFixedRotation(bool fixed);
    void SetGravityScaler(float scale);
    void SetAngularVelocity(float velocity);
    void SetLinearVelocity(const Vector2& velocity);

    // --- Reads ---
    float GetAngularVelocity();
    const Vector2& GetLinearVelocity();
    Vector2 GetWorldCenter() const;
    float GetMass() const;
    Vector2 GetWorldPoint(const Vector2& local) const;
    Vector2 GetLocalPoint(const Vector2& world) const;
    bool IsStatic() const;
    bool IsDynamic() const;

    // --- Forces (dynamic bodies only, which they wake) ---
    void ApplyTorque(float torque);
    void ApplyForce(const Vector2& force, const Vector2& point);
    void ApplyForceToCenter(const Vector2& force);
    void ApplyImpulse(const Vector2& impulse, const Vector2& point);
    void ApplyImpulseToCenter(const Vector2& impulse);

    // --- Per shape (index into "Shapes") ---
    void SetSensorForShape(unsigned index, bool on);
    // Makes the shape report its contacts to this node (or stop, until the body is next rebuilt).
    void EnableCollisionForShape(unsigned index, bool on);
    // A touching contact of the shape's fixture with a fixture of another filter group.
    bool IsShapeCollided(unsigned index, short groupIndex);
    b2Fixture* GetCollidedFixture() const { return m_CollidedFixture; }
    // The fixture built for the shape, or null.
    b2Fixture* GetShapeFixture(unsigned index) const;

    // --- Contacts ---
    // Created on first request; (true, contact) on begin, (false, contact) on end.
    CollisionSignal* GetCollisionListener();
    void OnBeginContact(b2Contact* contact);
    void OnEndContact(b2Contact* contact);

    // --- Joints ---
    void RegisterJoint(CPhysicsJoint2DNode* joint);
    void UnregisterJoint(CPhysicsJoint2DNode* joint);
    bool HasRegisteredJoint() const { return !m_Joints.empty(); }
    const std::vector<CPhysicsJoint2DNode*>& GetJoints() const { return m_Joints; }

    // --- Used by the physics world ---
    // Takes a body made elsewhere (the ground).
    void AdoptBody(b2Body* body);
    // The Box2D world is going away with the body in it.
    void OnBox2DBodyLost(b2Body* body);

    // --- Reflected ---
    b2Body* m_Body = nullptr;
    std::vector<CPhysicsShape2D*> m_Shapes;
    std::vector<CPhysicsJoint2DNode*> m_Joints;
    bool m_AllowSleeping = true;
    float m_LinearDamping = 0.0f;
    float m_AngularDamping = 0.0f;
    float m_AngularVelocity = 0.0f;
    Vector2 m_LinearVelocity;
    bool m_FixedRotation = false;
    bool m_OneSideCollision = false; // loaded, saved and copied; nothing acts on it
    bool m_Autodestroy = false;
    EPhysBodyType m_BodyType = PBT_Dynamic;
    b2Fixture* m_CollidedFixture = nullptr;
    float m_GravityScaler = 1.0f;
    bool m_TransformDirty = false;
    CollisionSignal* m_CollisionListener = nullptr;

protected:
    // Scales every shape by (1 + factor) and rebuilds the body.
    void Resize(float factor);

private:
    // The body's placement from the transform: own one for ticking and placement, inherited for creation.
    CTransform* PlacementTransform();
    // The world transform of `transform` brought up to date from the top down.
    static void RefreshWorldMatrix(CTransform* transform);
    float TransformAngle() const;
    bool WorldLocked() const;

    // Fixture per entry of "Shapes" (null where the shape built none).
    std::vector<b2Fixture*> m_ShapeFixtures;
    // Changes made during the step (contact handlers), applied on the next tick.
    bool m_TypeDirty = false;
    bool m_RebuildPending = false;
};
