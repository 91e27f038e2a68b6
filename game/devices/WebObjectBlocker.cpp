#include "game/devices/WebObjectBlocker.h"

#include "drawables/SpriteNode.h"
#include "game/devices/DeviceSupport_internal.h"
#include "logic/ActionManager.h"
#include "logic/ActionTargets.h"
#include "scene/World.h"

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
}

bool CGOWebObjectBlocker::OnHitByThrown(CGOWebObject* thrown)
{
    if (!thrown || m_Open)
        return false;
    if (thrown->m_Kind != m_Deactivator || !m_Deactivator)
    {
        thrown->Remove(RE_Puff, nullptr);
        return true;
    }
    m_Open = true;
    ActionAudio().PlaySound("accent", -1.0f);
    if (m_BlockedWebObject)
        m_BlockedWebObject->SetWBFlags(m_BlockedWebObject->GetWBFlags() | WBF_IsDraggable);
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
                ghost->SetLayer(short(GetAbsoluteLayer() + sprite->GetLayer() + 1));
                Devices::ContentParent()->AddChild(ghost);
                const std::string handle = CppActionManager::Handle(ghost);
                GActionManager->AddQueue({"Fade:" + handle + ",1.0,0,0.5", "Scale:" + handle + ",1,1.2,0.5",
                                          "WaitForActions", "Destroy:" + handle},
                                         ghost, nullptr);
            }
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
    m_UndoSpriteShown = GetSprite() ? GetSprite()->IsShown() : true;
}

void CGOWebObjectBlocker::RestoreUndoState()
{
    m_Open = m_UndoOpen;
    if (m_BlockedWebObject)
        m_BlockedWebObject->SetWBFlags(m_UndoBlockedFlags);
    CGOWebObject::RestoreUndoState();
    // The base shows the sprite again; an open blocker has none.
    if (CSpriteNode* sprite = GetSprite())
        sprite->Show(m_UndoSpriteShown);
}
