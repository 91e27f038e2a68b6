#pragma once
// Joint settings in the engine's terms on top of Box2D 2.4: springs given by frequency and damping
// ratio, the rope as a distance joint with only an upper limit, and distance joints whose spring is
// allowed to shrink (it pulls when stretched and never pushes when compressed).
#include <box2d/b2_distance_joint.h>

#include <vector>

namespace Physics
{
// A distance joint of rest length `length` between the bodies already set in `def`. A frequency of 0
// makes a rigid rod; above 0 a spring (stiffness and damping from the frequency, the damping ratio and
// the two bodies' masses) free to stretch and compress. Negative or non-finite settings count as 0.
void SetupDistanceJointDef(b2DistanceJointDef& def, float length, float frequencyHz, float dampingRatio);
// The same on a live joint; rest length, frequency and ratio replace the joint's settings.
void SetDistanceJointSpring(b2DistanceJoint* joint, float length, float frequencyHz, float dampingRatio);
// A distance joint that is soft enough for the allow-shrink rule to matter.
bool IsSoftDistanceJoint(const b2DistanceJoint* joint);

// A rope: the anchors (in body coordinates) stay at most `maxLength` apart and are free inside it.
void SetupRopeJointDef(b2DistanceJointDef& def, b2Body* bodyA, b2Body* bodyB, const b2Vec2& localAnchorA,
                       const b2Vec2& localAnchorB, float maxLength);

// The spring joints (distance and mouse joints with a frequency above 0) of one Box2D world. Box2D 2.4
// turns frequency and damping ratio into stiffness and damping from the bodies' masses only when asked,
// so a joint made while a body was static or kinematic would keep stiffness 0, and one whose body changes
// type or mass would keep the old strength. Frequency and ratio are the stored truth here, and Apply(),
// run before every step, recomputes stiffness and damping from the current masses. Joints are not owned;
// Remove a joint before Box2D destroys it.
class CSpringJoints
{
public:
    // Lists the joint with its spring, or updates it; a frequency of 0 (a rod, a rope) unlists it.
    void Set(b2Joint* joint, float frequencyHz, float dampingRatio);
    void Remove(const b2Joint* joint);
    bool Contains(const b2Joint* joint) const;
    void Apply();
    void Clear() { m_Entries.clear(); }
    size_t Size() const { return m_Entries.size(); }

private:
    struct Entry
    {
        b2Joint* joint;
        float frequency;
        float ratio;
    };
    std::vector<Entry> m_Entries;
};

// The distance joints of one Box2D world whose spring may shrink. Apply() runs before every step: each
// soft joint's spring length becomes min(rest length, current anchor distance), so the spring error is
// max(current - rest, 0) and the damping term is unchanged. Joints are not owned; Remove a joint before
// Box2D destroys it (the physics world does so from its destruction listener).
class CShrinkingJoints
{
public:
    // Adds the joint, or updates its rest length when it is already listed.
    void Set(b2DistanceJoint* joint, float restLength);
    void Remove(const b2Joint* joint);
    bool Contains(const b2Joint* joint) const;
    // The rest length of a listed joint; 0 for others.
    float GetRestLength(const b2Joint* joint) const;
    void Apply();
    void Clear() { m_Entries.clear(); }
    size_t Size() const { return m_Entries.size(); }

private:
    struct Entry
    {
        b2DistanceJoint* joint;
        float rest;
    };
    std::vector<Entry> m_Entries;
};
} // namespace Physics
