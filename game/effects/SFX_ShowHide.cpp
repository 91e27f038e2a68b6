/*
 * Drives the parent's visibility as a four-phase cycle. OnPlay enters Shown or Hidden from State.
 * Each tick then adds a sanitized frame time to the phase clock, and when a phase's time is up,
 * Enter switches phase, resets that clock and applies the phase's visibility. Fade phases ramp the
 * parent's transparency linearly between 0 and 1, and they are skipped when the fade time is not
 * positive.
 */
#include "game/effects/SFX_ShowHide.h"

#include "game/effects/SFX_internal.h"

#include <algorithm>

VESK_IMPLEMENT_CLASS(CSFX_ShowHide, CClass::CF_Placeable)

CSFX_ShowHide::CSFX_ShowHide()
{
    SetFlag(NF_Tickable | NF_TicksWhenHidden);
}

void CSFX_ShowHide::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, State, IProperty::PF_Editable);
    VESK_PROPERTY(builder, ShowTime, IProperty::PF_Editable);
    VESK_PROPERTY(builder, HideTime, IProperty::PF_Editable);
    VESK_PROPERTY(builder, FadeTime, IProperty::PF_Editable);
}

// Both durations must be positive and finite; otherwise OnTick does nothing and the parent keeps
// what OnPlay set.
bool CSFX_ShowHide::Blinks() const
{
    return m_ShowTime > 0.0f && m_HideTime > 0.0f && std::isfinite(m_ShowTime) && std::isfinite(m_HideTime);
}

void CSFX_ShowHide::OnPlay()
{
    CNode::OnPlay();
    Enter(m_State ? P_Shown : P_Hidden);
}

void CSFX_ShowHide::Enter(EPhase phase)
{
    // Time left over past a phase's end is dropped, so each phase starts from 0.
    m_Phase = phase;
    m_PhaseTime = 0.0f;
    CNode* parent = GetParent();
    if (!parent)
        return;
    parent->Show(phase != P_Hidden);
    if (phase == P_Shown)
        parent->SetTransparency(1.0f);
    else if (phase == P_FadingIn)
        parent->SetTransparency(0.0f);
}

void CSFX_ShowHide::OnTick(float dt)
{
    if (!SFX::IsGamePlaying() || !Blinks() || !GetParent())
        return;
    m_PhaseTime += SFX::SafeStep(dt);
    // A negative or non-finite FadeTime counts as 0. Example: with FadeTime 0.5, 0.25 s into
    // FadingOut gives transparency 1 − 0.25 / 0.5 = 0.5.
    const float fade = std::isfinite(m_FadeTime) ? std::max(m_FadeTime, 0.0f) : 0.0f;
    switch (m_Phase)
    {
    case P_Shown:
        if (m_PhaseTime >= m_ShowTime)
            Enter(fade > 0.0f ? P_FadingOut : P_Hidden);
        break;
    case P_FadingOut:
        if (m_PhaseTime >= fade)
            Enter(P_Hidden);
        else
            GetParent()->SetTransparency(1.0f - m_PhaseTime / fade);
        break;
    case P_Hidden:
        if (m_PhaseTime >= m_HideTime)
            Enter(fade > 0.0f ? P_FadingIn : P_Shown);
        break;
    case P_FadingIn:
        if (m_PhaseTime >= fade)
            Enter(P_Shown);
        else
            GetParent()->SetTransparency(m_PhaseTime / fade);
        break;
    }
}
