/*
 * Spawns fading copies of the parent node at a fixed interval while the game plays. OnTick counts
 * down and calls MakeCopy, which clones the parent and restyles the clone. It then places the
 * clone at the parent's world position under the world's content root. Finally it hands the clone
 * to an action queue that fades it out and destroys it.
 */
#include "drawables/MotionBlurNode.h"

#include "core/Check.h"

#include "core/Log.h"
#include "core/STLString.h"
#include "drawables/DrawableNode.h"
#include "reflection/PropertyBuilder.h"
#include "scene/Game.h"
#include "scene/World.h"
#include "scene/WorldServices.h"

#include <cmath>

VESK_IMPLEMENT_CLASS(CMotionBlurNode, 0)

CMotionBlurNode::CMotionBlurNode()
{
    SetFlag(NF_Tickable);
}

void CMotionBlurNode::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Interval, IProperty::PF_Editable);
    VESK_PROPERTY(builder, FadeTime, IProperty::PF_Editable);
}

void CMotionBlurNode::OnInitialize()
{
    CNode::OnInitialize();
    m_Countdown = 0.0f;
}

void CMotionBlurNode::OnTick(float dt)
{
    if (!GGame || !GGame->m_Playing)
        return;
    CNode* parent = GetParent();
    if (!parent || !GetWorld())
        return;
    // A zero interval would copy without end in one tick.
    if (!(m_Interval > 0.0f))
        return;
    m_Countdown -= dt;
    if (m_Countdown > 0.0f)
        return;
    // Keeps the leftover time in (0, Interval] and makes only one copy even after a long tick:
    // Interval 0.05, countdown 0.02 and dt 0.1 give -0.08, fmod gives -0.03, and the new countdown
    // is 0.02.
    m_Countdown = std::fmod(m_Countdown, m_Interval) + m_Interval;
    MakeCopy(parent);
}

void CMotionBlurNode::SetCopyAlpha(float alpha)
{
    if (!(alpha >= 0.0f && alpha <= 1.0f))
    {
        VeskLog(LOG_General, "CMotionBlurNode '%s': copy alpha %g is outside 0..1 and is clamped", GetName().c_str(),
                double(alpha));
        alpha = alpha > 1.0f ? 1.0f : 0.0f; // NaN lands on 0
    }
    m_CopyAlpha = alpha;
}

void CMotionBlurNode::MakeCopy(CNode* parent)
{
    CNode* copy = parent->CloneNode();
    if (!copy)
        return;
    copy->SetLayer(short(parent->GetAbsoluteLayer() - 2));
    if (m_StripChildren)
        copy->DestroyChildren();
    if (CDrawableNode* drawable = Cast<CDrawableNode>(copy))
    {
        drawable->m_BlendMode = BM_AddWithAlpha;
        drawable->SetColor(m_CopyColor);
    }
    copy->SetTransparency(m_CopyAlpha * GetAbsoluteTransparency());
    // The copy gets its own transform, fixed at the parent's world position and rotation, because
    // it is re-parented to the content root and must stay where the parent was.
    CTransform* transform = copy->CreateTransform();
    if (CTransform* source = parent->GetNearestTransform())
    {
        transform->SetPosition(source->GetWorldPosition());
        transform->SetRotation(source->GetWorldRotation());
    }
    copy->Pause(true, true);
    GetWorld()->GetContentParentOrRoot()->AddChild(copy);

    // "@" names the queue's owner: the copy fades from its own transparency, then goes.
    const std::vector<std::string> lines = {STLString::format("Fade:@,-1,0,%f", double(m_FadeTime)), "WaitForActions",
                                            "Destroy:@,true"};
    // If no queue can be made, the copy is destroyed at once instead of staying forever.
    if (CNode* runner = ActionServices().AddQueue(lines, copy, nullptr))
        ActionServices().SetQueueOwner(runner, copy);
    else
        copy->Destroy();
}
