/*
 * Changes a thrown copy that passes through into the changer's own kind and lets it fly on. Stones
 * and keys are destroyed instead. Each change raises the throw's change count, and the hit that
 * brings the count to 2 scores chain points.
 */
#include "game/devices/WebObjectChanger.h"

#include "drawables/MotionSpriteNode.h"
#include "game/devices/DeviceSupport_internal.h"
#include "game/progress/GameData.h"
#include "game/web/WebScoring.h"
#include "logic/ActionTargets.h"
#include "physics/PhysicsBody2DNode.h"

#include <string>

VESK_IMPLEMENT_CLASS(CGOWebObjectChanger, CClass::CF_Placeable)

namespace
{
bool IsStoneOrKey(const CName& kind)
{
    const std::string name = kind.c_str();
    // This is a substring match, so any kind containing "stone" or "key" counts, for example
    // "monkey".
    return name.find("stone") != std::string::npos || name.find("key") != std::string::npos;
}
}

bool CGOWebObjectChanger::OnHitByThrown(CGOWebObject* thrown)
{
    if (!thrown)
        return false;
    if (CPhysicsBody2DNode* body = thrown->GetBody())
        body->m_LinearVelocity = body->GetLinearVelocity();
    if (IsStoneOrKey(thrown->m_Kind))
    {
        thrown->Remove(RE_Puff, nullptr);
        return true;
    }
    if (CMotionSpriteNode* sprite = Devices::FindMotionSprite(this))
    {
        sprite->SetAnimation("act", 1);
        sprite->QueueAnimation("idle");
    }
    thrown->m_Kind = m_Kind;
    // SetAmount is called again with the same amount after the kind has changed.
    thrown->SetAmount(thrown->GetAmount());
    ActionAudio().PlaySound("changer", -1.0f);
    // Only the change that brings the count to exactly 2 scores; a third change in the same count
    // gives nothing.
    if (GGameData && ++GGameData->m_ThrowValue == 2)
        AwardWebPoints(ChainPoints, ChainScoreType, GetBodyPosition(), this);
    return false;
}
