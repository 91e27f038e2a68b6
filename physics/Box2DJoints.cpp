/*
 * Configures Box2D distance joints as springs, rods or ropes, and keeps two lists of joints that
 * are adjusted again on each Apply call. CSpringJoints recomputes stiffness and damping from a
 * frequency and damping ratio. CShrinkingJoints lowers a soft distance joint's length toward a
 * rest length. Inputs are sanitised first: negative or non-finite values become 0, and lengths are
 * raised to at least b2_linearSlop. Both lists hold raw joint pointers that Apply dereferences, so
 * a joint has to be removed before Box2D destroys it.
 */
#include "physics/Box2DJoints.h"

#include "physics/PhysicsTypes.h"

#include <box2d/b2_body.h>
#include <box2d/b2_mouse_joint.h>

#include <algorithm>

namespace Physics
{
namespace
{
// NaN, infinities and negatives all map to 0; for example, -3 and NaN both give 0.
float NonNegative(float v)
{
    return IsFinite(v) && v > 0.0f ? v : 0.0f;
}

// "No upper limit": the largest length Box2D's own SetMaxLength keeps. With b2_maxFloat the limit's
// bias overflows to infinity, and between two bodies that cannot move (static and kinematic, effective
// mass 0) the solver multiplies it by 0 and turns the kinematic body's position into NaN.
constexpr float kNoUpperLimit = 100000.0f * b2_lengthUnitsPerMeter;

// The spring's limits: none for a spring (so the soft path runs), both at the rest length for a rod.
void Limits(float length, float frequencyHz, float& minLength, float& maxLength)
{
    // With length 2, frequency 0 gives a rod with min = max = 2, while frequency 4 gives a spring
    // with min 0 and max kNoUpperLimit.
    if (frequencyHz > 0.0f)
    {
        minLength = 0.0f;
        maxLength = kNoUpperLimit;
    }
    else
        minLength = maxLength = length;
}
// The two joint lists below share their bookkeeping: entries keyed by the joint, unordered.
template <class Entries>
auto FindEntry(Entries& entries, const b2Joint* joint) -> decltype(&entries[0])
{
    // A linear search over unordered entries, matched by pointer identity.
    for (auto& entry : entries)
        if (entry.joint == joint)
            return &entry;
    return nullptr;
}

template <class Entry>
void RemoveEntry(std::vector<Entry>& entries, const b2Joint* joint)
{
    // Swap-and-pop: the last entry overwrites the one found, so removal takes constant time but
    // reorders the list. A joint that is not listed is ignored.
    if (Entry* entry = FindEntry(entries, joint))
    {
        *entry = entries.back();
        entries.pop_back();
    }
}
} // namespace

void SetupDistanceJointDef(b2DistanceJointDef& def, float length, float frequencyHz, float dampingRatio)
{
    frequencyHz = NonNegative(frequencyHz);
    dampingRatio = NonNegative(dampingRatio);
    // Lengths below b2_linearSlop, including 0 from bad input, are raised to it.
    def.length = std::max(NonNegative(length), b2_linearSlop);
    Limits(def.length, frequencyHz, def.minLength, def.maxLength);
    // b2LinearStiffness reads both bodies' masses; if either body is unset, stiffness and damping
    // stay 0.
    if (frequencyHz > 0.0f && def.bodyA && def.bodyB)
        b2LinearStiffness(def.stiffness, def.damping, frequencyHz, dampingRatio, def.bodyA, def.bodyB);
    else
        def.stiffness = def.damping = 0.0f;
}

void SetDistanceJointSpring(b2DistanceJoint* joint, float length, float frequencyHz, float dampingRatio)
{
    if (!joint)
        return;
    frequencyHz = NonNegative(frequencyHz);
    dampingRatio = NonNegative(dampingRatio);
    length = std::max(NonNegative(length), b2_linearSlop);
    float minLength, maxLength;
    Limits(length, frequencyHz, minLength, maxLength);
    // Box2D clamps the minimum to the current maximum, so open the range before narrowing it.
    joint->SetMaxLength(b2_maxFloat);
    joint->SetMinLength(minLength);
    joint->SetMaxLength(maxLength);
    joint->SetLength(length);
    // A frequency of 0 leaves stiffness and damping at 0, so the joint is held rigidly at the
    // given length by its equal limits.
    float stiffness = 0.0f, damping = 0.0f;
    if (frequencyHz > 0.0f)
        b2LinearStiffness(stiffness, damping, frequencyHz, dampingRatio, joint->GetBodyA(), joint->GetBodyB());
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
}

bool IsSoftDistanceJoint(const b2DistanceJoint* joint)
{
    // Soft means a positive stiffness and an open range; a rod, whose min equals its max, is not
    // soft even if stiffness remains.
    return joint->GetStiffness() > 0.0f && joint->GetMinLength() < joint->GetMaxLength();
}

void SetupRopeJointDef(b2DistanceJointDef& def, b2Body* bodyA, b2Body* bodyB, const b2Vec2& localAnchorA,
                       const b2Vec2& localAnchorB, float maxLength)
{
    def.bodyA = bodyA;
    def.bodyB = bodyB;
    def.localAnchorA = localAnchorA;
    def.localAnchorB = localAnchorB;
    // A rope only limits stretching: max is the rope length, min is 0 and there is no stiffness,
    // so the bodies can move closer freely.
    def.maxLength = std::max(NonNegative(maxLength), b2_linearSlop);
    def.length = def.maxLength;
    def.minLength = 0.0f;
    def.stiffness = 0.0f;
    def.damping = 0.0f;
}

void CSpringJoints::Set(b2Joint* joint, float frequencyHz, float dampingRatio)
{
    if (!joint)
        return;
    frequencyHz = NonNegative(frequencyHz);
    dampingRatio = NonNegative(dampingRatio);
    // A non-positive frequency means no spring, so the joint leaves the list instead of staying
    // with a zero frequency.
    if (frequencyHz <= 0.0f)
    {
        Remove(joint);
        return;
    }
    // A joint is never added twice; an existing entry is updated in place.
    if (Entry* entry = FindEntry(m_Entries, joint))
    {
        entry->frequency = frequencyHz;
        entry->ratio = dampingRatio;
        return;
    }
    m_Entries.push_back({joint, frequencyHz, dampingRatio});
}

void CSpringJoints::Remove(const b2Joint* joint)
{
    RemoveEntry(m_Entries, joint);
}

bool CSpringJoints::Contains(const b2Joint* joint) const
{
    return FindEntry(m_Entries, joint) != nullptr;
}

void CSpringJoints::Apply()
{
    for (const Entry& entry : m_Entries)
    {
        float stiffness = 0.0f, damping = 0.0f;
        // Recomputed on every Apply from the bodies' current masses, so a change in mass is picked
        // up on the next call.
        b2LinearStiffness(stiffness, damping, entry.frequency, entry.ratio, entry.joint->GetBodyA(),
                          entry.joint->GetBodyB());
        // Only distance and mouse joints take stiffness; other joint types are skipped after the
        // computation.
        switch (entry.joint->GetType())
        {
        case e_distanceJoint:
        {
            auto* joint = static_cast<b2DistanceJoint*>(entry.joint);
            joint->SetStiffness(stiffness);
            joint->SetDamping(damping);
            break;
        }
        case e_mouseJoint:
        {
            auto* joint = static_cast<b2MouseJoint*>(entry.joint);
            joint->SetStiffness(stiffness);
            joint->SetDamping(damping);
            break;
        }
        default:
            break;
        }
    }
}

void CShrinkingJoints::Set(b2DistanceJoint* joint, float restLength)
{
    if (!joint)
        return;
    // The rest length is clamped like joint lengths; for example, -1 becomes b2_linearSlop.
    restLength = std::max(NonNegative(restLength), b2_linearSlop);
    if (Entry* entry = FindEntry(m_Entries, joint))
    {
        entry->rest = restLength;
        return;
    }
    m_Entries.push_back({joint, restLength});
}

void CShrinkingJoints::Remove(const b2Joint* joint)
{
    RemoveEntry(m_Entries, joint);
}

bool CShrinkingJoints::Contains(const b2Joint* joint) const
{
    return FindEntry(m_Entries, joint) != nullptr;
}

float CShrinkingJoints::GetRestLength(const b2Joint* joint) const
{
    const Entry* entry = FindEntry(m_Entries, joint);
    // 0 means the joint is not listed; a listed rest length is never 0 because it is at least
    // b2_linearSlop.
    return entry ? entry->rest : 0.0f;
}

void CShrinkingJoints::Apply()
{
    for (const Entry& entry : m_Entries)
    {
        b2DistanceJoint* joint = entry.joint;
        // Rods and ropes are left alone; only soft joints are shortened.
        if (!IsSoftDistanceJoint(joint))
            continue;
        // The target is the smaller of the rest length and the current separation, but not below
        // b2_linearSlop. Rest 1 with the bodies 3 apart gives 1; with them 0.5 apart it gives 0.5.
        float length = std::max(std::min(entry.rest, joint->GetCurrentLength()), b2_linearSlop);
        // SetLength drops the spring's warm-start impulse: call it only when the length really moves.
        if (length != joint->GetLength())
            joint->SetLength(length);
    }
}
} // namespace Physics
