#pragma once
#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "physics/PhysicsTypes.h"
#include "scene/Node.h"

class b2Body;
class b2Joint;
struct b2JointDef;
class CPhysicsBody2DNode;
class CPhysicsWorld2D;

// A node that joins two body nodes with one Box2D joint. The joint is made by whichever comes last:
// the joint's own OnPostLoad or a body's OnPostLoad (the joint registers with its bodies), so scenes
// may list bodies and joints in any order. An empty "Body1" or "Body2" becomes the physics world's
// ground body (which does not list the joint). A joint whose body has no Box2D body yet, or whose
// body is gone, simply has no Box2D joint: IsValid() tells. Main thread only.
class CPhysicsJoint2DNode : public CNode
{
    VESK_DECLARE_CLASS(CPhysicsJoint2DNode, CNode)
public:
    CPhysicsJoint2DNode();
    ~CPhysicsJoint2DNode() override;
    void InitClass(CPropertyBuilder& builder);

    void OnRelease() override;
    // Any property change makes the Box2D joint again.
    void OnPropertyPostChange(IProperty* property) override;
    void OnPostLoad() override;

    // Makes the Box2D joint when it is missing and both bodies have theirs.
    virtual void CreateJoint() = 0;
    void DestroyJoint();
    bool IsValid() const { return m_Joint != nullptr; }
    b2Joint* GetJoint() const { return m_Joint; }
    // The joint's anchors in world coordinates (from the bodies and offsets while there is no joint).
    Vector2 GetWorldPointA() const;
    Vector2 GetWorldPointB() const;

    // --- Used by bodies and the physics world ---
    // A referenced body is being released: the reference is cleared.
    void OnBodyReleased(CPhysicsBody2DNode* body);
    // Box2D destroyed the joint with one of its bodies, or the Box2D world is going.
    void OnBox2DJointLost(b2Joint* joint);
    // Clears every joint's references to the body (the ground going away).
    static void ForgetBodyEverywhere(CPhysicsBody2DNode* body);

    // --- Reflected ---
    b2Joint* m_Joint = nullptr;
    Color m_EditorColor = Color(1.0f, 0.2f, 1.0f, 1.0f);
    CPhysicsBody2DNode* m_Body1 = nullptr;
    CPhysicsBody2DNode* m_Body2 = nullptr;
    Vector2 m_Offset1;
    Vector2 m_Offset2;
    bool m_CollideConnected = false;

protected:
    // The common checks before a joint is made: no joint yet, both bodies with Box2D bodies in this
    // node's physics world, distinct bodies, Box2D not inside its step. Bad data is logged.
    bool PrepareJoint(b2Body*& bodyA, b2Body*& bodyB, CPhysicsWorld2D*& physics);
    // Creates the joint, points its user data here and keeps it.
    b2Joint* FinishJoint(CPhysicsWorld2D* physics, const b2JointDef& def);
    // The class name and node name for log lines.
    const char* Describe() const;

private:
    // Which references were registered with their body (the ground never is).
    bool m_Registered1 = false;
    bool m_Registered2 = false;
};
