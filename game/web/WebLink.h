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
    // The joints are children of the controller that made them and go with its tree: every link whose
    // joint hangs under `controller` lets go of it first, so none points at a released joint.
    static void DropJointsUnder(const CNode* controller);
    CPhysicsDistanceJoint2DNode* GetJoint() const { return m_Joint; }
    bool HasBothEnds() const;

    // --- Editor operations (level files already hold their result) ---
    // Links p to q both ways; false when nothing was linked (same object, an object that never carries
    // strands, already linked, or not closer than `maxDistance` when that is not 0).
    static bool LinkObjects(CGOWebObject* p, CGOWebObject* q, float maxDistance);
    // Removes the strands between p and q at both ends; the number of links released.
    static int UnlinkObjects(CGOWebObject* p, CGOWebObject* q);
    // Multipliers, freezers, blockers and switches never carry strands, and a cannon never starts one
    // (`asFirst`: the object would hold the jointed end).
    static bool NeverCarriesStrands(const CGOWebObject* object, bool asFirst);
    // Every ordered pair of the selection, within `maxDistance` (0: any); two objects are linked whatever
    // their distance. The number of strands made.
    static int LinkSelection(const std::vector<CGOWebObject*>& selection, float maxDistance);
    // The strands among the selection, or every strand of a single selected object; links released.
    static int UnlinkSelection(const std::vector<CGOWebObject*>& selection);
    // Removes self links, links with a missing end and repeats from the object's list; the number removed
    // (logged as "cleaned %d links" when not zero).
    // The three selection operations make the current controller rebuild its joints on its next tick.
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
