/*
 * Implements the web object node: a node whose first child is a physics body whose first child is
 * the sprite, with a kind taken from the sprite texture, an amount shown as a texture suffix or a
 * text label, and a list of outgoing links. PrepareForLevel caches the body and rest position and
 * normalises the collision circle; a thrown object reaches another through OnHitByThrown, which
 * either merges them, scoring streaks in the shared level counters, or puffs the thrown one away.
 * StoreUndoState and RestoreUndoState snapshot and restore amount, kind, flags, visibility and
 * texture. A file-local list of live objects lets a released object strip the links pointing at it
 * from all others.
 */
#include "game/web/WebObject.h"

#include "core/Check.h"
#include "core/RandomGenerator.h"
#include "drawables/SpriteNode.h"
#include "game/progress/GameData.h"
#include "game/web/WebController.h"
#include "game/web/WebLink.h"
#include "game/web/WebScoring.h"
#include "gui/TextNode.h"
#include "logic/ActionManager.h"
#include "logic/ActionNode.h"
#include "logic/ActionTargets.h"
#include "physics/PhysicsBody2DNode.h"
#include "physics/PhysicsShape2D.h"
#include "physics/PhysicsShape2DCircle.h"
#include "scene/World.h"

#include <algorithm>
#include <cstdio>

VESK_IMPLEMENT_ENUM(EWBFlags)
{
    builder.Add("WBF_IsDraggable", WBF_IsDraggable)
        .Add("WBF_IsThrowable", WBF_IsThrowable)
        .Add("WBF_IsMergeable", WBF_IsMergeable)
        .Add("WBF_IsDestroyable", WBF_IsDestroyable);
}

VESK_IMPLEMENT_CLASS(CGOWebObject, CClass::CF_Placeable)

namespace
{
// Every body's first circle shape is set to this radius at level start.
constexpr float ShapeRadius = 0.25f;
// The number of same-kind merges in a row that earns the streak bonus.
constexpr int StreakLength = 4;

// Every web object alive: a released one takes the links that point at it out of all the others.
std::vector<CGOWebObject*>& LiveObjects()
{
    // The constructor adds and both the destructor and OnRelease remove; erasing twice is
    // harmless.
    static std::vector<CGOWebObject*> live;
    return live;
}
}

CGOWebObject::CGOWebObject()
{
    LiveObjects().push_back(this);
}

CGOWebObject::~CGOWebObject()
{
    std::erase(LiveObjects(), this);
}

void CGOWebObject::InitClass(CPropertyBuilder& builder)
{
    GetStaticEnum(static_cast<EWBFlags*>(nullptr));
    VESK_PROPERTY(builder, WBFlags, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Links, IProperty::PF_Editable | IProperty::PF_Inlined);
}

// ---------------------------------------------------------------------------------------------------
// Node

void CGOWebObject::OnInitialize()
{
    // Only the first child is tried; without a body the object stays inert and PrepareForLevel
    // returns early.
    m_Body = Cast<CPhysicsBody2DNode>(GetChildren());
    if (!m_Body)
        VeskLog(LOG_General, "Web object '%s' has no physics body as its first child; it stays inert",
                GetName().c_str());
    CNode::OnInitialize();
}

void CGOWebObject::OnRelease()
{
    // The controller is told first so it holds no pointer to this object past release.
    if (CGOWebController* controller = CGOWebController::GetCurrent())
        controller->ForgetWebObject(this);
    std::erase(LiveObjects(), this);
    std::vector<CGOWebLink*> links;
    // Swapped out first so the partner scans below cannot find or touch this object's own list.
    links.swap(m_Links);
    for (CGOWebLink* link : links)
        if (link)
            link->Release();
    // Partners marked to destroy still read their links when their turn comes.
    for (CGOWebObject* other : LiveObjects())
        while (CGOWebLink* back = other->FindLinkTo(this))
            other->RemoveLink(back);
    // A label already marked to destroy goes with the child tree; the pointer is cleared so
    // SetAmount will not reuse it.
    if (m_AmountText && m_AmountText->IsMarkedToDestroy())
        m_AmountText = nullptr;
    CNode::OnRelease();
}

// ---------------------------------------------------------------------------------------------------
// Parts

CPhysicsBody2DNode* CGOWebObject::FindBody() const
{
    // Works before OnInitialize or PrepareForLevel have cached the body.
    return m_Body ? m_Body : Cast<CPhysicsBody2DNode>(GetChildren());
}

CSpriteNode* CGOWebObject::GetSprite() const
{
    CPhysicsBody2DNode* body = FindBody();
    return body ? Cast<CSpriteNode>(body->GetChildren()) : nullptr;
}

std::string CGOWebObject::GetSpriteTexture() const
{
    const CSpriteNode* sprite = GetSprite();
    return sprite ? sprite->m_Texture : std::string();
}

Vector3 CGOWebObject::GetBodyPosition() const
{
    if (CPhysicsBody2DNode* body = FindBody(); body && body->GetTransform())
        return body->GetTransform()->GetPosition();
    // Without a body or transform the last rest position stands in.
    return m_RestPosition;
}

bool CGOWebObject::IsKnotOrNail() const
{
    const std::string texture = GetSpriteTexture();
    return texture == "knot" || texture == "nail";
}

void CGOWebObject::PrepareForLevel()
{
    if (!m_Body)
        m_Body = Cast<CPhysicsBody2DNode>(GetChildren());
    if (!m_Body)
        return;
    m_RestPosition = GetBodyPosition();
    m_MotionState = MS_Resting;
    m_TargetRotation = 0.0f;
    // Web objects hang on strands, not under gravity.
    m_Body->SetGravityScaler(0.0f);
    if (!m_Body->m_Shapes.empty())
        if (auto* circle = Cast<CPhysicsShape2DCircle>(m_Body->m_Shapes[0]); circle && circle->m_Radius != ShapeRadius)
        {
            circle->m_Radius = ShapeRadius;
            m_Body->RebuildBody();
        }
    if (CSpriteNode* sprite = GetSprite())
    {
        if (CTransform* transform = sprite->GetTransform())
            transform->SetFlags(transform->GetFlags() & TF_IgnoreParentRotation);
        // The kind is the sprite's texture name, which SetAmount extends with a count suffix.
        m_Kind = CName(sprite->m_Texture);
    }
}

void CGOWebObject::ShowTexture(const std::string& texture)
{
    if (CSpriteNode* sprite = GetSprite())
        sprite->SetTexture(texture);
}

void CGOWebObject::SetAmount(unsigned char amount)
{
    m_Amount = amount;
    const std::string kind = m_Kind.c_str();
    char texture[128];
    // Amounts 0 and 1 show the plain texture; 2 shows "<kind>_2"; 3 and up share "<kind>_3", so an
    // amount of 5 shows "<kind>_3" plus a "5" label.
    if (amount <= 1)
        std::snprintf(texture, sizeof(texture), "%s", kind.c_str());
    else
        std::snprintf(texture, sizeof(texture), "%s_%d", kind.c_str(), std::min<int>(amount, 3));
    ShowTexture(texture);

    // A label is kept only for amounts above 3; otherwise any existing one is destroyed.
    if (amount <= 3)
    {
        if (m_AmountText)
        {
            m_AmountText->Destroy();
            m_AmountText = nullptr;
        }
        return;
    }
    // The label is made once, not saved with the level, and reused on later calls.
    if (!m_AmountText)
    {
        m_AmountText = CObject::CreateObject<CTextNode>();
        m_AmountText->m_Name = CName("Amount");
        m_AmountText->SetFlag(NF_NotSaveable);
        CTransform* transform = m_AmountText->CreateTransform();
        transform->SetScale(Vector3(0.01f, 0.01f, 1.0f));
        m_AmountText->m_RenderPasses = m_RenderPasses;
        m_AmountText->m_Font = "main";
        m_AmountText->m_HAlign = HA_Center;
        m_AmountText->m_Size = 26;
        m_AmountText->SetAlpha(192.0f / 255.0f);
        AddChild(m_AmountText);
    }
    m_AmountText->SetText(std::to_string(amount));
    m_AmountText->Show(true);
    m_AmountText->SetTransparency(1.0f);
    if (CTransform* transform = m_AmountText->GetTransform())
        transform->SetPosition(GetBodyPosition());
}

// ---------------------------------------------------------------------------------------------------
// Undo

void CGOWebObject::StoreUndoState()
{
    m_Undo.m_Amount = m_Amount;
    m_Undo.m_Kind = m_Kind;
    m_Undo.m_Flags = m_WBFlags;
    m_Undo.m_Visible = IsShown();
    m_Undo.m_Texture = GetSpriteTexture();
    m_Undo.m_Stored = true;
    m_ChangedSinceStore = false;
}

void CGOWebObject::RestoreUndoState()
{
    if (!m_Undo.m_Stored)
        return;
    // The restore puff plays only when something visible differs from the stored state or a merge
    // or knot happened since the store.
    if (m_ChangedSinceStore || m_Undo.m_Amount != m_Amount || m_Undo.m_Visible != IsShown() || m_Undo.m_Kind != m_Kind)
        if (CNode* puff = SpawnEffect("FXPuffNormal", GetBodyPosition(), PuffLifetime))
            GWorld->AddNodeToRoot(puff);
    m_Amount = m_Undo.m_Amount;
    if (CSpriteNode* sprite = GetSprite())
    {
        m_Kind = m_Undo.m_Kind;
        sprite->SetTexture(m_Undo.m_Texture);
        // Only a restored knot keeps its sprite rotation; other kinds are straightened.
        if (m_Kind != "knot")
            if (CTransform* transform = sprite->GetTransform())
                transform->SetRotation(Vector3());
        // The knot moved the pivot and may have hidden the sprite and its overlay.
        sprite->SetAnchorPoint(Vector2(0.5f, 0.5f));
        sprite->Show(true);
        if (CNode* overlay = sprite->GetNextSibling())
            overlay->Show(true);
    }
    // Re-running SetAmount rebuilds the suffixed texture and the label from the restored kind and
    // amount.
    SetAmount(m_Amount);
    m_WBFlags = m_Undo.m_Flags;
    Show(m_Undo.m_Visible);
    m_ChangedSinceStore = false;
}

// ---------------------------------------------------------------------------------------------------
// Thrown objects

bool CGOWebObject::OnHitByThrown(CGOWebObject* thrown)
{
    // Knots and nails, and a missing thrown object, leave the hit unhandled (false).
    if (!thrown || IsKnotOrNail())
        return false;
    // The thrown body's current velocity is copied into its m_LinearVelocity field.
    const Vector2 velocity = thrown->m_Body ? thrown->m_Body->GetLinearVelocity() : Vector2();
    if (thrown->m_Body)
        thrown->m_Body->m_LinearVelocity = velocity;
    // The hit object keeps 40% of the impact velocity; (5,0) becomes (2,0).
    m_ImpactVelocity = velocity * 0.4f;
    // Same kind plus the mergeable flag merges; anything else puffs the thrown object away and
    // clears the last merged kind, breaking a merge streak.
    if (thrown->m_Kind == m_Kind && HasWBFlag(WBF_IsMergeable))
    {
        if (GGameData)
            GGameData->m_MergedDuringThrow = true;
        Merge(thrown);
        ActionAudio().PlaySound("plup", 0.5f);
        thrown->Remove(RE_None, nullptr);
    }
    else
    {
        thrown->Remove(RE_Puff, nullptr);
        if (GGameData)
            GGameData->m_Counters.m_LastMergedKind = CName();
    }
    return true;
}

void CGOWebObject::Merge(CGOWebObject* thrown)
{
    SLevelCounters fallback;
    // Without game data a local copy is used, so the streak then does not carry between merges.
    SLevelCounters& counters = GGameData ? GGameData->m_Counters : fallback;
    // The streak counts consecutive merges of one kind: a different kind restarts it, and the
    // fourth in a row awards 25 points and resets it to 0.
    if (counters.m_LastMergedKind != m_Kind)
        counters.m_MergeStreak = 0;
    ++counters.m_MergeStreak;
    bool awarded = false;
    if (counters.m_MergeStreak >= StreakLength)
    {
        AwardWebPoints(25, 2, m_RestPosition, nullptr);
        counters.m_MergeStreak = 0;
        awarded = true;
    }
    counters.m_LastMergedKind = m_Kind;

    // Points follow the smaller of the two amounts: merging 3 into 2 gives an amount of 5 and
    // awards 10 points.
    const unsigned char smaller = std::min(m_Amount, thrown->m_Amount);
    SetAmount(static_cast<unsigned char>(m_Amount + thrown->m_Amount));
    m_ChangedSinceStore = true;
    if (smaller > 1)
    {
        AwardWebPoints(smaller * 5, 1, m_RestPosition, this);
        awarded = true;
    }
    // A bounce during the throw adds 20 points; failing that, a merge with no other award still
    // scores, e.g. 1 and 1 give 5 points.
    if (GGameData && GGameData->m_BounceCount != 0)
        AwardWebPoints(20, 3, m_RestPosition, this);
    else if (!awarded)
        AwardWebPoints(smaller * 5, 0, m_RestPosition, this);
}

void CGOWebObject::TurnIntoKnot(CGOWebObject* thrownCopy)
{
    // A knot can no longer be dragged or thrown; its mergeable and destroyable flags stay.
    m_WBFlags &= static_cast<unsigned char>(~(WBF_IsDraggable | WBF_IsThrowable));
    m_Kind = CName("knot");
    m_Amount = 1;
    m_ChangedSinceStore = true;
    if (m_AmountText)
    {
        m_AmountText->Destroy();
        m_AmountText = nullptr;
    }
    CSpriteNode* sprite = GetSprite();
    if (!sprite)
        return;
    sprite->SetTexture("knot");
    sprite->SetAnchorPoint(Vector2(0.18f, 0.0f));
    sprite->SetAlpha(1.0f);
    // The knot sprite shows only while the object still has links, and its overlay is hidden.
    sprite->Show(!m_Links.empty());
    if (CNode* overlay = sprite->GetNextSibling())
        overlay->Show(false);
}

CGOWebObject* CGOWebObject::Clone()
{
    CNode* copy = CloneNode();
    auto* clone = Cast<CGOWebObject>(copy);
    // A clone that is not a web object is released and null is returned.
    if (!clone && copy)
        copy->Release();
    return clone;
}

// ---------------------------------------------------------------------------------------------------
// Removal

CNode* CGOWebObject::SpawnEffect(const std::string& templateName, const Vector3& at, float lifetime)
{
    // A missing world or template yields null rather than an empty node.
    if (!GWorld || !GWorld->FindTemplate(templateName))
        return nullptr;
    CNode* effect = GWorld->CreateTemplateInstance(templateName, false);
    if (!effect)
        return nullptr;
    if (!effect->GetTransform())
        effect->CreateTransform();
    // The effect is given a transform if it has none so it can be placed.
    effect->GetTransform()->SetPosition(at);
    // The caller still has to attach the returned effect, e.g. to the world root.
    SelfDestroyAfter(effect, lifetime);
    return effect;
}

void CGOWebObject::SelfDestroyAfter(CNode* effect, float lifetime)
{
    // A particle effect stops spawning and goes once its last particle has; anything else just goes.
    if (ActionEffects().IsParticleEffect(effect))
        ActionEffects().EmitForTime(effect, lifetime, true);
    else if (GActionManager)
        GActionManager->FX_WaitFadeAndDie(effect, lifetime, 0.0f);
}

void CGOWebObject::Remove(unsigned char effect, const Vector3* position)
{
    // Read before any branch destroys the object.
    const Vector3 at = GetBodyPosition();
    switch (effect)
    {
    case RE_Puff:
        ActionAudio().PlaySound("puff", 0.35f);
        if (CNode* puff = SpawnEffect("FXPuffNormal", at, PuffLifetime))
            GWorld->AddNodeToRoot(puff);
        Destroy();
        break;
    case RE_FadeAndShrink:
    {
        const std::string self = CppActionManager::Handle(this);
        // Without an action manager, world or attachment, the fade-and-shrink queue cannot run and
        // the object is destroyed at once.
        if (GActionManager && GWorld && IsAttached())
            GActionManager->AddQueue({"Fade:" + self + ",1.0,0,0.05", "Scale:" + self + ",1,0.5,0.05", "WaitForActions",
                                      "Destroy:" + self + ",true"},
                                     nullptr, GWorld->GetRootNode());
        else
            Destroy();
        break;
    }
    case RE_StonePuff:
        if (CNode* puff = SpawnEffect("FXPuffNormal", at, PuffLifetime))
        {
            // The shattering look of the puff.
            puff->OnChangeState(2);
            GWorld->AddNodeToRoot(puff);
        }
        Destroy();
        break;
    case RE_FadeOut:
        // Detached objects cannot fade, so they are destroyed at once.
        if (GActionManager && IsAttached())
            GActionManager->FX_WaitFadeAndDie(this, 0.0f, FadeOutTime);
        else
            Destroy();
        break;
    case RE_EatenCrumbs:
    {
        const bool soft = m_BaseTemplate == "rowan" || m_BaseTemplate == "honey";
        // "rowan" and "honey" play "slurp1" to "slurp3", everything else "bite1" to "bite5";
        // without a random generator the variant is 1.
        const int variant = GRand ? 1 + int(GRand->RandomInt() % (soft ? 3u : 5u)) : 1;
        ActionAudio().PlaySound((soft ? "slurp" : "bite") + std::to_string(variant), -1.0f);
        // The crumbs template is "crumbs" plus the base template name, placed at `position` when
        // given, else at the body.
        CNode* crumbs = SpawnEffect(std::string("crumbs") + m_BaseTemplate.c_str(), position ? *position : at, CrumbsLifetime);
        DetachEffectsAndDestroy();
        // The crumbs are attached only after the piece and its effects are released.
        if (crumbs)
            GWorld->AddNodeToRoot(crumbs);
        break;
    }
    default:
        DetachEffectsAndDestroy();
        break;
    }
}

void CGOWebObject::DetachEffectsAndDestroy()
{
    // A trail or sparkle riding on the piece finishes where it is instead of vanishing with it.
    if (GActionManager && GWorld && IsAttached())
        GActionManager->FX_DetachAllEffects(this, 0.0f);
    // Pending actions on the piece are removed before it is destroyed.
    RemoveActions();
    Destroy();
}

// ---------------------------------------------------------------------------------------------------
// Links

void CGOWebObject::AddLink(CGOWebLink* link)
{
    if (link)
        m_Links.push_back(link);
}

bool CGOWebObject::RemoveLink(CGOWebLink* link)
{
    auto it = std::find(m_Links.begin(), m_Links.end(), link);
    if (it == m_Links.end())
        return false;
    m_Links.erase(it);
    // The list owns its links: removing one releases it, and false means it was not in this list.
    link->Release();
    return true;
}

CGOWebLink* CGOWebObject::FindLinkTo(const CGOWebObject* other) const
{
    for (CGOWebLink* link : m_Links)
        if (link && link->m_WebObjectB == other)
            return link;
    return nullptr;
}

void CGOWebObject::DropLinksQuietly()
{
    std::vector<CGOWebLink*> links;
    // Swapped out before releasing, so nothing reads the list mid-release; unlike RemoveLink,
    // partners keep their back links.
    links.swap(m_Links);
    for (CGOWebLink* link : links)
        if (link)
            link->Release();
}
