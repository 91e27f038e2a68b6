/*
 * Multiplies the amount of the first copy that passes through and lets it fly on. A stone or key
 * is destroyed instead. Once used, the multiplier sets itself to 0, then hides or turns into a
 * knot if it still has links. A faded ghost of its sprite shows where it was used. Undo brings the
 * multiplier back.
 */
#include "game/devices/WebObjectMultiplier.h"

#include "drawables/SpriteNode.h"
#include "game/devices/DeviceSupport_internal.h"
#include "logic/ActionManager.h"
#include "logic/ActionTargets.h"
#include "scene/World.h"

#include <string>

VESK_IMPLEMENT_CLASS(CGOWebObjectMultiplier, CClass::CF_Placeable)

void CGOWebObjectMultiplier::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Multiplier, IProperty::PF_Editable);
}

bool CGOWebObjectMultiplier::OnHitByThrown(CGOWebObject* thrown)
{
    // A multiplier of 0 means it is used up, so later copies pass it untouched.
    if (!thrown || m_Multiplier == 0)
        return false;
    const std::string kind = thrown->m_Kind.c_str();
    if (kind.find("stone") != std::string::npos || kind.find("key") != std::string::npos)
    {
        thrown->Remove(RE_Puff, nullptr);
        return true;
    }
    Devices::SpawnTemplate("FXStarX2", GetBodyPosition(), nullptr, 0.0f);
    // The product is worked out as unsigned and capped: amount 200 with Multiplier 2 gives 400,
    // which is stored as 255.
    const unsigned product = unsigned(thrown->GetAmount()) * m_Multiplier;
    thrown->SetAmount(static_cast<unsigned char>(product > 255 ? 255 : product));
    ActionAudio().PlaySound("pickup2", -1.0f);
    if (CSpriteNode* sprite = GetSprite(); sprite && GActionManager && GWorld && GWorld->GetRootNode())
        if (CNode* ghost = sprite->CloneNode())
        {
            ghost->m_Name = CName("MultiplierUsed");
            ghost->SetFlag(NF_NotSaveable);
            // The sprite stood on its body's transform; alone under the root it needs its own.
            CTransform* transform = ghost->GetTransform() ? ghost->GetTransform() : ghost->CreateTransform();
            if (transform)
                transform->SetPosition(GetBodyPosition());
            // The ghost is drawn four layers above the sprite, so it stays on top while it grows
            // and fades.
            ghost->SetLayer(short(GetAbsoluteLayer() + sprite->GetLayer() + 4));
            GWorld->GetRootNode()->AddChild(ghost);
            const std::string handle = CppActionManager::Handle(ghost);
            GActionManager->AddQueue({"Fade:" + handle + ",1.0,0,0.5", "Scale:" + handle + ",1,2,0.5", "WaitForActions",
                                      "Destroy:" + handle},
                                     ghost, nullptr);
        }
    // A multiplier still held by links turns into a knot instead of vanishing.
    if (GetLinks().empty())
        Show(false);
    else
        TurnIntoKnot(nullptr);
    m_Multiplier = 0;
    return false;
}

void CGOWebObjectMultiplier::StoreUndoState()
{
    CGOWebObject::StoreUndoState();
    m_UndoMultiplier = m_Multiplier;
}

void CGOWebObjectMultiplier::RestoreUndoState()
{
    m_Multiplier = m_UndoMultiplier;
    CGOWebObject::RestoreUndoState();
}
