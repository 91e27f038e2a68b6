/*
 * Creates and tears down web strands: each strand is a pair of CGOWebLink objects, one in each
 * end's link list, and the end whose link has m_CreateJoint set gets a distance-joint spring built
 * by CreateJoint under the controller. A file-local registry tracks every link that currently
 * holds a joint, so DropJointsUnder can detach them before the controller's children are released,
 * and DropJoint keeps the registry in step. The editor operations build, remove and deduplicate
 * link pairs through the objects' AddLink, RemoveLink and FindLinkTo, then ask the current
 * controller to rebuild.
 */
#include "game/web/WebLink.h"

#include "core/Check.h"
#include "game/web/WebClasses_internal.h"
#include "game/web/WebController.h"
#include "game/web/WebObject.h"
#include "physics/PhysicsBody2DNode.h"
#include "physics/PhysicsDistanceJoint2DNode.h"

#include <algorithm>

VESK_IMPLEMENT_CLASS(CGOWebLink, 0)

namespace
{
// Links that hold a joint node, so the joints' parent can take them back before its children go.
std::vector<CGOWebLink*>& JointedLinks()
{
    // Every entry has a non-null m_Joint: a link is pushed only after its joint is made and erased
    // before the joint is destroyed.
    static std::vector<CGOWebLink*> links;
    return links;
}
}

void CGOWebLink::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, WebObjectA, IProperty::PF_Editable);
    VESK_PROPERTY(builder, WebObjectB, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Distance, IProperty::PF_Editable);
    VESK_PROPERTY(builder, CreateJoint, IProperty::PF_Editable);
}

// Dropping first takes the link out of the registry, so the registry never holds a released link.
void CGOWebLink::OnRelease()
{
    DropJoint();
    CObject::OnRelease();
}

bool CGOWebLink::HasBothEnds() const
{
    // Both ends must be set, distinct and not already marked to destroy.
    return m_WebObjectA && m_WebObjectB && m_WebObjectA != m_WebObjectB && !m_WebObjectA->IsMarkedToDestroy() &&
           !m_WebObjectB->IsMarkedToDestroy();
}

bool CGOWebLink::CreateJoint(CNode* controller)
{
    if (m_Joint || !controller || !HasBothEnds())
        return false;
    CPhysicsBody2DNode* bodyA = m_WebObjectA->GetBody();
    CPhysicsBody2DNode* bodyB = m_WebObjectB->GetBody();
    if (!bodyA || !bodyB)
        return false;
    // The rest length is whatever the bodies' distance is when the joint is made; for bodies at
    // (0,0) and (3,4) it is 5.
    m_Distance = (bodyA->GetTransform()->GetPosition() - bodyB->GetTransform()->GetPosition()).Length();
    m_Joint = CObject::CreateObject<CPhysicsDistanceJoint2DNode>();
    m_Joint->SetFlag(CNode::NF_NotSaveable);
    m_Joint->m_Body1 = bodyA;
    m_Joint->m_Body2 = bodyB;
    m_Joint->m_Length = m_Distance;
    m_Joint->m_DampingRatio = DampingRatio;
    m_Joint->m_FrequencyHz = FrequencyHz;
    m_Joint->m_CollideConnected = false;
    m_Joint->SetAllowShrink(true);
    // The controller owns the joint as a child; the registry entry is what lets DropJointsUnder
    // find it again.
    controller->AddChild(m_Joint);
    JointedLinks().push_back(this);
    return true;
}

void CGOWebLink::DropJoint()
{
    if (!m_Joint)
        return;
    // The link leaves the registry before its joint goes, keeping the registry invariant.
    std::erase(JointedLinks(), this);
    m_Joint->Destroy();
    m_Joint = nullptr;
}

void CGOWebLink::DropJointsUnder(const CNode* controller)
{
    // A copy, because DropJoint erases from the registry while this loop walks it.
    std::vector<CGOWebLink*> links = JointedLinks();
    for (CGOWebLink* link : links)
        if (link->m_Joint->GetParent() == controller)
            link->DropJoint();
}

// ---------------------------------------------------------------------------------------------------
// Editor operations

bool CGOWebLink::NeverCarriesStrands(const CGOWebObject* object, bool asFirst)
{
    // A cannon may hang on strands others start but never starts one itself.
    if (asFirst && IsOfWebClass(object, "CGOWebObjectCannon"))
        return true;
    // These classes are refused at either end, whatever `asFirst` is.
    for (const char* className : {"CGOWebObjectMultiplier", "CGOWebObjectFreezer", "CGOWebObjectBlocker", "CGOWebObjectSwitch"})
        if (IsOfWebClass(object, className))
            return true;
    return false;
}

bool CGOWebLink::LinkObjects(CGOWebObject* p, CGOWebObject* q, float maxDistance)
{
    // A link in either direction counts as existing, so a pair is never linked twice.
    if (!p || !q || p == q || NeverCarriesStrands(p, true) || NeverCarriesStrands(q, false) || p->FindLinkTo(q) ||
        q->FindLinkTo(p))
        return false;
    // A distance exactly equal to `maxDistance` is refused; a limit of 0 skips the check.
    if (maxDistance != 0.0f && !((p->GetBodyPosition() - q->GetBodyPosition()).Length() < maxDistance))
        return false;
    // Only the forward link is flagged to make the joint; the back link at q carries none, so a
    // strand makes one spring.
    auto* forward = CObject::CreateObject<CGOWebLink>();
    forward->m_WebObjectA = p;
    forward->m_WebObjectB = q;
    forward->m_CreateJoint = true;
    p->AddLink(forward);
    auto* back = CObject::CreateObject<CGOWebLink>();
    back->m_WebObjectA = q;
    back->m_WebObjectB = p;
    q->AddLink(back);
    return true;
}

namespace
{
void RebuildLevel()
{
    if (CGOWebController* controller = CGOWebController::GetCurrent())
        controller->RequestRebuild();
}
}

int CGOWebLink::LinkSelection(const std::vector<CGOWebObject*>& selection, float maxDistance)
{
    // Two objects are what the designer means to tie, however far apart.
    const float limit = selection.size() == 2 ? 0.0f : maxDistance;
    int linked = 0;
    for (CGOWebObject* p : selection)
        for (CGOWebObject* q : selection)
            linked += LinkObjects(p, q, limit) ? 1 : 0;
    RebuildLevel();
    return linked;
}

int CGOWebLink::UnlinkSelection(const std::vector<CGOWebObject*>& selection)
{
    int removed = 0;
    // A single object loses all its links: each pass removes at least the front link, so the loop
    // ends.
    if (selection.size() == 1 && selection[0])
    {
        CGOWebObject* only = selection[0];
        while (!only->GetLinks().empty())
        {
            CGOWebLink* link = only->GetLinks().front();
            // FindLinkTo returns the first link to the partner, which is this front link, so
            // UnlinkObjects always removes it.
            CGOWebObject* partner = link ? link->m_WebObjectB : nullptr;
            if (partner && partner != only)
                removed += UnlinkObjects(only, partner);
            else
            {
                // A link without a partner (or to itself) only lives here.
                std::erase(only->m_Links, link);
                if (link)
                    link->Release();
                ++removed;
            }
        }
    }
    else
        for (size_t i = 0; i < selection.size(); ++i)
            for (size_t j = i + 1; j < selection.size(); ++j)
                removed += UnlinkObjects(selection[i], selection[j]);
    RebuildLevel();
    return removed;
}

int CGOWebLink::UnlinkObjects(CGOWebObject* p, CGOWebObject* q)
{
    int removed = 0;
    // Loops, so repeated links between the same pair go too.
    while (CGOWebLink* link = p ? p->FindLinkTo(q) : nullptr)
        removed += p->RemoveLink(link) ? 1 : 0;
    while (CGOWebLink* link = q ? q->FindLinkTo(p) : nullptr)
        removed += q->RemoveLink(link) ? 1 : 0;
    return removed;
}

int CGOWebLink::CleanLinks(const std::vector<CGOWebObject*>& objects)
{
    int removed = 0;
    for (CGOWebObject* object : objects)
    {
        if (!object)
            continue;
        std::vector<CGOWebLink*> doomed;
        const std::vector<CGOWebLink*>& links = object->GetLinks();
        for (size_t i = 0; i < links.size(); ++i)
        {
            CGOWebLink* link = links[i];
            if (!link || !link->m_WebObjectA || !link->m_WebObjectB || link->m_WebObjectA == link->m_WebObjectB)
            {
                doomed.push_back(link);
                continue;
            }
            // A repeat is an earlier link with the same two ends in either order; the first
            // occurrence is kept.
            const bool repeat = std::any_of(links.begin(), links.begin() + long(i), [&](const CGOWebLink* earlier) {
                return earlier && ((earlier->m_WebObjectA == link->m_WebObjectA && earlier->m_WebObjectB == link->m_WebObjectB) ||
                                   (earlier->m_WebObjectA == link->m_WebObjectB && earlier->m_WebObjectB == link->m_WebObjectA));
            });
            if (repeat)
                doomed.push_back(link);
        }
        for (CGOWebLink* link : doomed)
        {
            if (link)
                object->RemoveLink(link);
            else
                object->m_Links.erase(std::find(object->m_Links.begin(), object->m_Links.end(), nullptr));
            ++removed;
        }
    }
    if (removed != 0)
        VeskLog(LOG_General, "cleaned %d links", removed);
    // The rebuild is requested even when nothing was removed.
    RebuildLevel();
    return removed;
}
