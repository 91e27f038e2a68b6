/*
 * Implements an editor handle that forwards its input to the object it edits. While the handle is
 * selected and has been moved, it applies its queued transform at once and announces the move.
 */
#include "drawables/EditPointNode.h"

#include "drawables/DrawableServices.h"
#include "reflection/PropertyBuilder.h"
#include "scene/World.h"

VESK_IMPLEMENT_CLASS(CEditPointNode, 0)

CEditPointNode::CEditPointNode()
{
    SetFlag(NF_Shown | NF_Tickable | NF_ReceivesInput);
}

void CEditPointNode::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Owner, IProperty::PF_Editable);
}

bool CEditPointNode::OnInputEvent(int device, InputAction::EInputAction action, const Vector3& position, void* data)
{
    return Drawables::ForwardEditOwnerInput(m_Owner.Get(), this, device, int(action), position);
}

void CEditPointNode::OnTick(float dt)
{
    CWorld* world = GetWorld();
    // Only the world's selected handle with a pending move reacts; any other handle leaves its
    // queued transform alone.
    if (!world || !HasFlag(NF_Selected) || !HasFlag(NF_TransformQueued) || world->GetSelectedNode() != this)
        return;
    if (m_Transform)
        m_Transform->Update();
    EmitEvent(NE_EditHandleMoved, this);
}

void CEditPointNode::OnRelease()
{
    m_Owner = nullptr;
    CNode::OnRelease();
}
