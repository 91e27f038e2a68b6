/*
 * Helpers shared by the level devices, each reading a global game, world, game data, random
 * generator or action manager and returning a neutral value when that global is absent. The tree
 * helpers walk children through first-child and next-sibling links. SpawnTemplate instantiates a
 * template, positions and parents it, and arranges its end.
 */
#include "game/devices/DeviceSupport_internal.h"

#include "core/RandomGenerator.h"
#include "drawables/MotionSpriteNode.h"
#include "game/progress/GameData.h"
#include "game/web/WebControllerGame.h"
#include "logic/ActionManager.h"
#include "logic/ActionTargets.h"
#include "physics/PhysicsBody2DNode.h"
#include "scene/Game.h"
#include "scene/World.h"

#include <algorithm>

namespace Devices
{
float GameTime()
{
    return GGame ? GGame->m_GameTime : 0.0f;
}

bool IsPlaying()
{
    return GGame && GGame->m_Playing;
}

CNode* LevelRoot()
{
    // A level root that is marked for destruction is passed over, so nothing gets attached to a
    // dying sub-scene.
    if (GGameData && GGameData->m_LevelRoot && !GGameData->m_LevelRoot->IsMarkedToDestroy())
        return GGameData->m_LevelRoot;
    return GWorld ? GWorld->GetRootNode() : nullptr;
}

CNode* ContentParent()
{
    return GWorld ? GWorld->GetContentParentOrRoot() : nullptr;
}

CGOWebControllerGame* Controller()
{
    return Cast<CGOWebControllerGame>(CGOWebController::GetCurrent());
}

CMotionSpriteNode* FindMotionSprite(const CNode* node)
{
    if (!node)
        return nullptr;
    // All direct children are checked before any subtree, so a sprite that is a direct child wins
    // over one deeper under an earlier sibling.
    for (CNode* child = node->GetChildren(); child; child = child->GetNextSibling())
        if (auto* sprite = Cast<CMotionSpriteNode>(child))
            return sprite;
    for (CNode* child = node->GetChildren(); child; child = child->GetNextSibling())
        if (CMotionSpriteNode* sprite = FindMotionSprite(child))
            return sprite;
    return nullptr;
}

bool IsBelow(const CNode* root, const CNode* node)
{
    if (!root || !node)
        return false;
    // A depth-first search that only compares addresses; it never dereferences `node`.
    for (CNode* child = root->GetChildren(); child; child = child->GetNextSibling())
        if (child == node || IsBelow(child, node))
            return true;
    return false;
}

CPhysicsBody2DNode* OwnBody(CNode* node)
{
    if (auto* body = Cast<CPhysicsBody2DNode>(node))
        return body;
    // Only the first child is checked, not its siblings.
    return node ? Cast<CPhysicsBody2DNode>(node->GetChildren()) : nullptr;
}

void ReportAllContacts(CPhysicsBody2DNode* body)
{
    if (!body)
        return;
    for (unsigned i = 0; i < body->m_Shapes.size(); ++i)
        body->EnableCollisionForShape(i, true);
}

float Random01()
{
    // Without a generator the value is 0.5, so RandomIn returns the midpoint: [2, 6] gives 4.
    return GRand ? GRand->RandomFloat() : 0.5f;
}

float RandomIn(const FloatRange& range)
{
    // Min above Max works too: [6, 2] with 0.25 gives 6 + (2 - 6) × 0.25 = 5.
    return range.Min + (range.Max - range.Min) * Random01();
}

CNode* SpawnTemplate(const std::string& name, const Vector3& at, CNode* parent, float lifetime)
{
    if (!GWorld)
        return nullptr;
    CNode* effect = GWorld->CreateTemplateInstance(name, false);
    if (!effect)
        return nullptr;
    // A template without a transform is given one so that it can be positioned.
    if (!effect->GetTransform())
        effect->CreateTransform();
    effect->GetTransform()->SetPosition(at);
    // If no parent is given it falls back to the level root, and failing that to the world's root
    // through AddNodeToRoot.
    if (!parent)
        parent = LevelRoot();
    if (parent)
        parent->AddChild(effect);
    else
        GWorld->AddNodeToRoot(effect);
    // A lifetime of zero or less arranges no end; the instance stays until something else removes
    // it.
    if (lifetime > 0.0f)
    {
        if (ActionEffects().IsParticleEffect(effect))
            ActionEffects().EmitForTime(effect, lifetime, true);
        else if (GActionManager)
            GActionManager->FX_WaitFadeAndDie(effect, lifetime, 0.0f);
    }
    return effect;
}

Vector3 WorldPosition(const CNode* node)
{
    CTransform* transform = node ? node->GetNearestTransform() : nullptr;
    if (!transform)
        return Vector3();
    // A node that has not joined the world yet has no world matrix; its own position is the best guess.
    if (!node->IsAttached())
        return transform->GetPosition();
    return transform->GetWorldPosition();
}

void PlayAnimation(CMotionSpriteNode* sprite, const std::string& name, unsigned char loops)
{
    if (sprite)
        sprite->SetAnimation(name, loops);
}
} // namespace Devices
