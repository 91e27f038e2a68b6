#pragma once
#include "reflection/Object.h"

#include <vector>

class CGOWebObject;
class CNode;
class CPhysicsDistanceJoint2DNode;

// One strand of web between two web objects. Every strand is stored at both ends: object A holds
// (A, B, create joint) and B holds (B, A, no joint), so each strand makes exactly one joint and one rope.
// Links to the object itself, repeated links and links with a missing end are invalid; the level start
// skips them and CleanLinks removes them. Main thread only.
class CGOWebLink : public CObject
{
    VESK_DECLARE_CLASS(CGOWebLink, CObject)
public:
    void InitClass(CPropertyBuilder& builder);
    // The joint goes with the link: a strand never outlives either end.
    void OnRelease() override;

    // The spring between the two bodies, a child of `controller`; remembers the rest distance. Nothing
    // (false) without both bodies or when the joint already exists.
    bool CreateJoint(CNode* controller);
    // Destroys the joint node (the link stays).
    void DropJoint();
    CPhysicsDistanceJoint2DNode* GetJoint() const { return m_Joint; }
    bool HasBothEnds() const;

    // --- Editor operations (level files already hold their result) ---
    // Links p to q both ways; false when nothing was linked (same object, an object that never carries
    // strands, already linked, or not closer than `maxDistance` when that is not 0).
    static bool LinkObjects(CGOWebObject* p, CGOWebObject* q, float maxDistance);
    // Removes the strands between p and q at both ends; the number of links released.
    static int UnlinkObjects(CGOWebObject* p, CGOWebObject* q);
    // Removes self links, links with a missing end and repeats from the object's list; the number removed
    // (logged as "cleaned %d links" when not zero).
    static int CleanLinks(const std::vector<CGOWebObject*>& objects);

    // The strand's spring: stretched it pulls, slack it lets go.
    static constexpr float FrequencyHz = 4.5f;
    static constexpr float DampingRatio = 0.04f;

    // --- Reflected ---
    CGOWebObject* m_WebObjectA = nullptr;
    CGOWebObject* m_WebObjectB = nullptr;
    float m_Distance = 0.0f;
    bool m_CreateJoint = false;

private:
    CPhysicsDistanceJoint2DNode* m_Joint = nullptr;
};
