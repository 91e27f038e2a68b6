#pragma once
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "physics/PhysicsTypes.h"
#include "scene/Node.h"

#include <vector>

class b2Body;
class b2RevoluteJoint;
class CPhysicsBody2DNode;
class CPhysicsWorld2D;

// A soft round body: a ring of wedge-shaped dynamic bodies around the node's position, hinged where
// neighbours meet, whose motors push every hinge back towards its rest angle. Each tick the node's
// position follows the centre of the ring. Main thread only.
class CPhysicsBlob2DNode : public CNode
{
    VESK_DECLARE_CLASS(CPhysicsBlob2DNode, CNode)
public:
    // Wedges of one blob never collide with each other.
    static constexpr short WedgeGroup = -666;

    CPhysicsBlob2DNode();
    void InitClass(CPropertyBuilder& builder);

    void OnInitialize() override;
    void OnTick(float dt) override;
    void OnRelease() override;

    // Moves the whole ring so that its centre is at (x, y) and stops it.
    void SetPosition(const Vector3& position);
    // A static blob is disabled: it neither moves nor collides.
    void SetBodyType(EPhysBodyType type);
    // To every step-th ring body, starting at 0 (dynamic ones only), at *point or its centre of mass.
    void ApplyImpulse(const Vector2& impulse, Vector2* point, unsigned step);
    // Moves `body` to the blob's position plus its own and hinges it to ring body `index` within
    // [lower, upper] degrees. The blob does not keep the joint; null when it cannot be made.
    b2RevoluteJoint* ConnectBody(unsigned short index, CPhysicsBody2DNode* body, float lowerAngle, float upperAngle);

    const std::vector<b2Body*>& GetRingBodies() const { return m_Bodies; }
    // Joint k links bodies k - 1 and k; joint 0 closes the ring (bodies n - 1 and 0).
    const std::vector<b2RevoluteJoint*>& GetRingJoints() const { return m_Joints; }
    const Vector3& GetCenter() const { return m_Center; }

    // The Box2D world is going away with the ring in it.
    void OnBox2DWorldLost();

    std::vector<b2Body*> m_Bodies;
    std::vector<b2RevoluteJoint*> m_Joints;
    float m_Radius = 0.3f;
    unsigned char m_NumBodies = 8;
    float m_BodyRadius = 0.2f; // stored and saved; nothing reads it
    Vector3 m_Center;
    float m_FrequencyHz = 15.0f; // stored and saved; nothing reads it
    float m_DampingRatio = 1.0f; // stored and saved; nothing reads it

private:
    CPhysicsWorld2D* GetPhysicsWorld() const;
    bool Locked(const char* what) const;
};
