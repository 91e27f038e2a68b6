/*
 * Runs one hungry animal of a level: it holds the portions still wanted as a byte and shows them
 * on an optional label. OnInitialize and OnPlay find the motion sprite and the physics body, and
 * OnRelease clears every cached part. When the sprite reports a finished animation, NextAnimation
 * picks the next one from the level state and the amount left. The controller calls StoreUndoState
 * before a throw and RestoreUndoState to take it back. The restore puts back amount, label and
 * visibility, clears "FX" reactions and may leave a puff of smoke.
 */
#include "game/animals/GOEater.h"

#include "core/Check.h"
#include "core/RandomGenerator.h"
#include "drawables/MotionSpriteNode.h"
#include "drawables/SpriteNode.h"
#include "game/progress/GameData.h"
#include "game/web/WebControllerGame.h"
#include "gui/TextNode.h"
#include "logic/ActionManager.h"
#include "logic/ActionTargets.h"
#include "physics/PhysicsBody2DNode.h"
#include "reflection/PropertyBuilder.h"
#include "scene/World.h"

#include <algorithm>
#include <cstdio>

VESK_IMPLEMENT_CLASS(CGOEater, CClass::CF_Placeable)

namespace
{
// Size of the undo puff in x and y; z stays 1.
constexpr float UndoPuffScale = 1.6f;
// Seconds the undo puff emits, or waits and fades, before it goes.
constexpr float UndoPuffLifetime = 1.5f;

struct SNextAnimation
{
    const char* m_Name = nullptr; // null: the current one goes on
    // Passed to SetAnimation as it stands; only the jump and cry end states set it here.
    unsigned char m_Loops = 0;
};

bool Chance(unsigned outOf)
{
    // Roughly one time in `outOf`, for example Chance(2) is true on an even random number; without
    // a generator it is always false, so "eat" is always followed by "idle" and "idle" never
    // blinks.
    return GRand && GRand->RandomInt() % outOf == 0;
}

// What follows the animation that just finished, in the order the reactions take precedence.
SNextAnimation NextAnimation(const std::string& finished, bool levelOver, bool bonus, int remaining)
{
    // Checked first, so once the level is over an "eat" no longer leads to "lick" or "idle": bonus
    // levels calm down to idle, others go on to crying.
    if (levelOver && (finished == "buue" || finished == "eat" || finished == "lick"))
        return {bonus ? "idle" : "idle2cry"};
    if (finished == "sniff2hungry")
        return {"hungry"};
    if (finished == "hungry2sad")
        return {"sad"};
    // The amount has already been lowered by the time eating begins: with 0 left the animal jumps
    // for joy instead of eating again.
    if (finished == "hungry2eat")
        return {remaining > 0 ? "eat" : "eat2jump"};
    if (finished == "eat")
        return {Chance(2) ? "lick" : "idle"};
    if (finished == "eat2jump")
        return {"jump", CGOEater::EndStateLoops};
    if (finished == "sad")
        return {"sad2idle"};
    if (finished == "idle2cry")
        return {"cry", CGOEater::EndStateLoops};
    // A null name keeps the current idle playing; one time in four it blinks instead.
    if (finished == "idle")
        return {Chance(4) ? "blink" : nullptr};
    if (finished == "idle2sniff")
        return {"sniff"};
    // These hold until the controller starts the next reaction itself.
    if (finished == "sniff" || finished == "hungry")
        return {};
    // Everything else returns to idle, for example "blink", "lick", "sad2idle", and "jump" or
    // "cry" once their loops are done.
    return {"idle"};
}
} // namespace

CGOEater::CGOEater() = default;

void CGOEater::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Amount, IProperty::PF_Editable);
    VESK_PROPERTY(builder, FoodType, IProperty::PF_Editable);
    VESK_PROPERTY(builder, TextNode, IProperty::PF_Editable);
}

// ---------------------------------------------------------------------------------------------------
// Node

void CGOEater::FindParts()
{
    m_Sprite = static_cast<CMotionSpriteNode*>(FindChildByClass(CMotionSpriteNode::GetStaticClass(), true));
    m_Body = static_cast<CPhysicsBody2DNode*>(FindChildByClass(CPhysicsBody2DNode::GetStaticClass(), false));
}

void CGOEater::OnInitialize()
{
    CNode::OnInitialize();
    // The editor amount at start, reported by GetStartAmount; restore uses the undo fields only
    // after StoreUndoState has run.
    m_StartAmount = m_Amount;
    m_UndoAmount = m_Amount;
    m_UndoVisible = m_Amount > 0;
    FindParts();
    if (!m_Sprite)
        VeskLog(LOG_General, "Eater '%s' has no motion sprite; it shows no reactions", GetName().c_str());
    if (!m_Body)
        VeskLog(LOG_General, "Eater '%s' has no physics body; it has no mouth to feed", GetName().c_str());
}

void CGOEater::OnPlay()
{
    UpdateLabel();
    // Looked up again at play, so the chain connects to the sprite present then.
    FindParts();
    // The tag of the food it eats, so who eats what is told by a picture, not by colour alone.
    if (auto* badge = Cast<CSpriteNode>(FindChildByCName(CName("Badge"), true)); badge && m_FoodType)
        badge->SetTexture(std::string("badge_") + m_FoodType.c_str());
    if (m_Sprite)
        m_Sprite->GetEventListener(NE_AnimationFinished)->Connect(this, &CGOEater::OnAnimationFinished);
}

bool CGOEater::OwnsDescendant(const CNode* node) const
{
    std::vector<CNode*> nodes;
    // Gathers the whole subtree on each call; it is only used at release.
    GetChildrenByClass(CNode::GetStaticClass(), nodes, true);
    return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

void CGOEater::OnRelease()
{
    // A sprite released before us (destroyed on its own) has left our subtree and took its signal along.
    if (m_Sprite && OwnsDescendant(m_Sprite) && m_Sprite->HasEventListener(NE_AnimationFinished))
        m_Sprite->GetEventListener(NE_AnimationFinished)->DisconnectAll(this);
    m_Sprite = nullptr;
    m_Body = nullptr;
    m_TextNode = nullptr;
    CNode::OnRelease();
}

void CGOEater::OnAnimationFinished(CNode* node, unsigned char event, void* payload)
{
    // Only events of our own sprite that carry the finished name drive the chain.
    if (!payload || !m_Sprite || node != m_Sprite)
        return;
    // The animations react to the level's rules, so the chain runs only in a level being played.
    auto* controller = Cast<CGOWebControllerGame>(CGOWebController::GetCurrent());
    if (!controller)
        return;
    // The payload is the sprite's own name field, which the next SetAnimation overwrites.
    const std::string finished = *static_cast<const std::string*>(payload);
    const bool bonus = GGameData && GGameData->m_BonusLevel;
    // The remaining amount decides between another "eat" and the jump.
    const SNextAnimation next = NextAnimation(finished, controller->IsFinished(), bonus, m_Amount);
    if (next.m_Name)
        m_Sprite->SetAnimation(next.m_Name, next.m_Loops);
}

// ---------------------------------------------------------------------------------------------------
// Amount and parts

void CGOEater::SetRemainingAmount(int amount)
{
    // For example -3 becomes 0 and 300 becomes 255; the label is not refreshed here.
    m_Amount = static_cast<unsigned char>(std::clamp(amount, 0, 255));
}

std::string CGOEater::GetAnimal() const
{
    return m_Sprite ? std::string(m_Sprite->m_MotionSprite.c_str()) : std::string();
}

std::string CGOEater::GetAnimation() const
{
    return m_Sprite ? m_Sprite->m_Animation : std::string();
}

void CGOEater::UpdateLabel()
{
    if (!m_TextNode)
        return;
    // Enough for any value 0..255.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", int(m_Amount));
    m_TextNode->SetText(text);
}

float CGOEater::GetEffectScale() const
{
    if (!m_Sprite)
        return 1.0f;
    const std::string animal = GetAnimal();
    // Small means the sprite's width equals the constant exactly: 0.006 for the bear, 0.007 for
    // the others; any other width, or an unknown animal, gives scale 1.
    const float small = animal == "bear" ? SmallBearSize : SmallSize;
    const bool known = animal == "squirrel" || animal == "hedgehog" || animal == "owl" || animal == "bear";
    return known && m_Sprite->m_Size.x == small ? SmallEffectScale : 1.0f;
}

Vector3 CGOEater::EffectPosition(const std::string& name) const
{
    // `a` nudges each effect up or down from the animal's base height.
    float a = 0.0f;
    if (name == "FXNomNomNom")
        a = 0.1f;
    else if (name == "FXYum" || name == "FXAngry3")
        a = -0.15f;
    else if (name == "FXAngry1" || name == "FXAngry2")
        a = -0.02f;
    const std::string animal = GetAnimal();
    const float scale = GetEffectScale();
    // Only the four known animals at their small width can be small here.
    const bool small = scale == SmallEffectScale;
    float e = 0.0f;
    if (animal == "hedgehog")
    {
        e = a + 1.05f;
        // A small hedgehog uses its own factor: "FXNomNomNom" gives (0.1 + 1.05) × 0.75 = 0.8625.
        if (small)
            return Vector3(0.0f, e * 0.75f, 0.0f);
    }
    else if (animal == "owl")
        e = a + 0.85f - (name == "FXFinished" ? 0.15f : 0.0f);
    else if (animal == "squirrel")
        e = a + 0.9f;
    else if (animal == "bear")
    {
        e = a + 1.1f;
        // A small bear's "FXYum" gives (−0.15 + 1.1) × 0.7 = 0.665.
        if (small)
            return Vector3(0.0f, e * 0.7f, 0.0f);
    }
    else
        return Vector3();
    // Small owls and squirrels use the 0.8 effect scale: a small squirrel's "FXAngry1" gives 0.8 ×
    // 0.88 = 0.704.
    return Vector3(0.0f, scale * e, 0.0f);
}

// ---------------------------------------------------------------------------------------------------
// Undo

void CGOEater::StoreUndoState()
{
    m_UndoAmount = m_Amount;
    m_UndoVisible = m_Amount > 0;
    // Without this flag RestoreUndoState does nothing.
    m_UndoStored = true;
}

void CGOEater::RestoreUndoState()
{
    if (!m_UndoStored)
        return;
    // The puff appears only where something visibly changes: a different amount, or a sprite
    // sitting in "sad_idle". It also needs the world, a placed body and the template.
    if ((m_Amount != m_UndoAmount || GetAnimation() == "sad_idle") && GWorld && m_Body && m_Body->GetTransform() &&
        GWorld->FindTemplate("FXPuffNormal"))
        if (CNode* puff = GWorld->CreateTemplateInstance("FXPuffNormal", false))
        {
            // A template without a transform gets one, so it can be placed at the mouth body.
            CTransform* transform = puff->GetTransform() ? puff->GetTransform() : puff->CreateTransform();
            transform->SetPosition(m_Body->GetTransform()->GetWorldPosition());
            transform->SetScale(Vector3(UndoPuffScale, UndoPuffScale, 1.0f));
            GWorld->AddNodeToRoot(puff);
            // Particle effects emit for the lifetime; other nodes wait and fade away instead.
            if (ActionEffects().IsParticleEffect(puff))
                ActionEffects().EmitForTime(puff, UndoPuffLifetime, true);
            else if (GActionManager)
                GActionManager->FX_WaitFadeAndDie(puff, UndoPuffLifetime, 0.0f);
        }
    m_Amount = m_UndoAmount;
    if (m_Sprite)
    {
        m_Sprite->SetAnimation("idle", 0);
        // Resets any speed change made by a reaction.
        m_Sprite->m_AnimSpeed = 1.0f;
        // Reactions of the undone throw (hungry, finished, angry) leave with it.
        for (CNode* child = m_Sprite->GetChildren(); child; child = child->GetNextSibling())
            if (std::string(child->GetName().c_str()).rfind("FX", 0) == 0)
                child->Destroy();
    }
    if (m_TextNode)
    {
        // The label comes back fully opaque and visible with the restored amount.
        m_TextNode->SetTransparency(1.0f);
        m_TextNode->Show(true);
        UpdateLabel();
    }
    SetTransparency(1.0f);
    // An animal whose stored amount was 0 stays hidden.
    Show(m_UndoVisible);
}
