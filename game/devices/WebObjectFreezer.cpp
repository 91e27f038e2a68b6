/*
 * Ice around another web object. OnPlay makes the frozen object non-draggable, and the first copy
 * that hits the ice while it is shown makes it draggable again, spawns crumbs, hides the ice and
 * uses up the copy. Undo stores and restores only the frozen object's flags.
 */
#include "game/devices/WebObjectFreezer.h"

#include "drawables/MotionSpriteNode.h"
#include "game/devices/DeviceSupport_internal.h"
#include "logic/ActionTargets.h"

VESK_IMPLEMENT_CLASS(CGOWebObjectFreezer, CClass::CF_Placeable)

void CGOWebObjectFreezer::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, FrozenWebObject, IProperty::PF_Editable);
}

void CGOWebObjectFreezer::OnPlay()
{
    CGOWebObject::OnPlay();
    if (m_FrozenWebObject)
        m_FrozenWebObject->SetWBFlags(m_FrozenWebObject->GetWBFlags() & ~WBF_IsDraggable);
    // Blocks side by side should not glitter in step.
    if (CMotionSpriteNode* sprite = Devices::FindMotionSprite(this))
        sprite->RandomizeCurrFrame();
}

void CGOWebObjectFreezer::StoreUndoState()
{
    CGOWebObject::StoreUndoState();
    if (m_FrozenWebObject)
        m_UndoFrozenFlags = m_FrozenWebObject->GetWBFlags();
}

void CGOWebObjectFreezer::RestoreUndoState()
{
    // The frozen object's flags are set back before the base restore.
    if (m_FrozenWebObject)
        m_FrozenWebObject->SetWBFlags(m_UndoFrozenFlags);
    CGOWebObject::RestoreUndoState();
}

bool CGOWebObjectFreezer::OnHitByThrown(CGOWebObject* thrown)
{
    // Hidden ice is already broken, so later copies pass without effect.
    if (!thrown || !IsShown())
        return false;
    if (m_FrozenWebObject)
        m_FrozenWebObject->SetWBFlags(m_FrozenWebObject->GetWBFlags() | WBF_IsDraggable);
    Devices::SpawnTemplate("CrumbsIce", GetBodyPosition(), nullptr, 0.1f);
    ActionAudio().PlaySound("icecube", -1.0f);
    Show(false);
    thrown->Remove(RE_Puff, nullptr);
    return true;
}
