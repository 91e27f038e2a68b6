/*
 * Locks another web object until a copy of the Deactivator kind hits it. OnPlay makes the held
 * object non-draggable and zeroes the collision masks of its fixtures, saving the old masks in
 * m_HeldMasks. ShieldHeld puts them back in fixture order when the lock opens. A wrong copy is
 * destroyed. Undo keeps the open state, the held object's flags and whether the sprite was shown.
 */
#include "game/devices/WebObjectBlocker.h"

#include "drawables/SpriteNode.h"
#include "game/devices/DeviceSupport_internal.h"
#include "logic/ActionManager.h"
#include "logic/ActionTargets.h"
#include "physics/PhysicsBody2DNode.h"
#include "scene/World.h"

#include <box2d/box2d.h>

VESK_IMPLEMENT_CLASS(CGOWebObjectBlocker, CClass::CF_Placeable)

void CGOWebObjectBlocker::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Deactivator, IProperty::PF_Editable);
    VESK_PROPERTY(builder, BlockedWebObject, IProperty::PF_Editable);
}

void CGOWebObjectBlocker::OnPlay()
{
    CGOWebObject::OnPlay();
    if (m_BlockedWebObject)
        m_BlockedWebObject->SetWBFlags(m_BlockedWebObject->GetWBFlags() & ~WBF_IsDraggable);
    // A closed lock shields the held object.
    ShieldHeld(!m_Open);
}

void CGOWebObjectBlocker::ShieldHeld(bool shield)
{
    CPhysicsBody2DNode* node = m_BlockedWebObject ? m_BlockedWebObject->GetBody() : nullptr;
    b2Body* body = node ? node->GetBody() : nullptr;
    // With no body, m_Shielded is left unchanged, so a later call can still apply the shield.
    // Repeating the current state does nothing, which stops a second shield from saving the
    // already-zeroed masks over the real ones.
    if (!body || shield == m_Shielded)
        return;
    // The list is filled only when shielding; unshielding reads it and leaves it as it is.
    if (shield)
        m_HeldMasks.clear();
    size_t index = 0;
    // The index pairs each fixture with its saved mask by position; a fixture beyond the saved
    // count keeps its current mask.
    for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext(), ++index)
    {
        b2Filter filter = fixture->GetFilterData();
        if (shield)
        {
            m_HeldMasks.push_back(filter.maskBits);
            // In Box2D, a fixture whose maskBits is 0 collides with nothing, so the held piece
            // cannot be hit while shielded.
            filter.maskBits = 0;
        }
        else if (index < m_HeldMasks.size())
            filter.maskBits = m_HeldMasks[index];
        fixture->SetFilterData(filter);
    }
    m_Shielded = shield;
}

bool CGOWebObjectBlocker::OnHitByThrown(CGOWebObject* thrown)
{
    if (!thrown || m_Open)
        return false;
    // When m_Deactivator tests false, no kind can open the lock, and every copy is destroyed.
    if (thrown->m_Kind != m_Deactivator || !m_Deactivator)
    {
        thrown->Remove(RE_Puff, nullptr);
        return true;
    }
    m_Open = true;
    ActionAudio().PlaySound("accent", -1.0f);
    if (m_BlockedWebObject)
        m_BlockedWebObject->SetWBFlags(m_BlockedWebObject->GetWBFlags() | WBF_IsDraggable);
    // Unshielding happens after the held piece is made draggable again, so it is fully freed at
    // the same point.
    ShieldHeld(false);
    if (CSpriteNode* sprite = GetSprite())
    {
        // The lock's picture swells and fades where it was, while the real one is gone at once.
        if (GActionManager && GWorld)
            if (CNode* ghost = sprite->CloneNode())
            {
                ghost->m_Name = CName("BlockerOpening");
                ghost->SetFlag(NF_NotSaveable);
                if (CTransform* transform = ghost->GetTransform())
                    transform->SetPosition(GetBodyPosition());
                // The ghost is drawn one layer above the sprite, so it covers the spot where the
                // lock was.
                ghost->SetLayer(short(GetAbsoluteLayer() + sprite->GetLayer() + 1));
                Devices::ContentParent()->AddChild(ghost);
                const std::string handle = CppActionManager::Handle(ghost);
                // The queue fades and scales the ghost, waits for both, then destroys it.
                GActionManager->AddQueue({"Fade:" + handle + ",1.0,0,0.5", "Scale:" + handle + ",1,1.2,0.5",
                                          "WaitForActions", "Destroy:" + handle},
                                         ghost, nullptr);
            }
        // The sprite is hidden even when no ghost could be made.
        sprite->Show(false);
    }
    thrown->Remove(RE_FadeAndShrink, nullptr);
    return true;
}

void CGOWebObjectBlocker::StoreUndoState()
{
    CGOWebObject::StoreUndoState();
    m_UndoOpen = m_Open;
    if (m_BlockedWebObject)
        m_UndoBlockedFlags = m_BlockedWebObject->GetWBFlags();
    // With no sprite, this records true, so restoring has nothing to hide.
    m_UndoSpriteShown = GetSprite() ? GetSprite()->IsShown() : true;
}

void CGOWebObjectBlocker::RestoreUndoState()
{
    m_Open = m_UndoOpen;
    if (m_BlockedWebObject)
        m_BlockedWebObject->SetWBFlags(m_UndoBlockedFlags);
    // ShieldHeld acts only when the restored state differs from m_Shielded, so it either
    // re-shields the held piece or frees it.
    ShieldHeld(!m_Open);
    CGOWebObject::RestoreUndoState();
    // The base shows the sprite again; an open blocker has none.
    if (CSpriteNode* sprite = GetSprite())
        sprite->Show(m_UndoSpriteShown);
}
