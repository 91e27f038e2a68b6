/*
 * Play records the parent's position and restarts the phase. Each tick then advances the phase
 * modulo Time and, with c = phase / Time in [0, 1), sets the parent's scale, offset position and
 * transparency from that fraction.
 */
#include "game/effects/SFX_Wave.h"

#include "core/Check.h"
#include "game/effects/SFX_internal.h"

VESK_IMPLEMENT_CLASS(CSFX_Wave, CClass::CF_Placeable)

CSFX_Wave::CSFX_Wave()
{
    SetFlag(NF_Tickable);
}

void CSFX_Wave::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Time, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Scale, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Alpha, IProperty::PF_Editable);
    VESK_PROPERTY(builder, MoveOffset, IProperty::PF_Editable);
}

void CSFX_Wave::OnPlay()
{
    CNode::OnPlay();
    Play();
}

void CSFX_Wave::Play()
{
    if (CTransform* transform = SFX::ParentTransform(this))
        m_StartPosition = transform->GetPosition();
    m_Phase = 0.0f;
    m_Playing = true;
}

float CSFX_Wave::AlphaAt(float time) const
{
    // Needs Time > 0. With the defaults (Time 1, Alpha 1 to 0), time 0.1 gives 0.1 / 0.2 = 0.5,
    // and time 0.5 gives 1 + (0 − 1) × 0.5 = 0.5.
    const float fifth = m_Time / 5.0f;
    if (time < fifth)
        return time / fifth;
    return m_Alpha.Min + (m_Alpha.Max - m_Alpha.Min) * (time / m_Time);
}

void CSFX_Wave::OnTick(float dt)
{
    if (!m_Playing || !SFX::IsGamePlaying() || !GetParent())
        return;
    // The > test catches zero, negative and NaN, and isfinite catches infinity; the warning is
    // logged once per node.
    if (!(m_Time > 0.0f) || !std::isfinite(m_Time))
    {
        if (!m_Warned)
            VeskLog(LOG_General, "CSFX_Wave '%s': wave time %g is not usable; the wave stays still", m_Name.c_str(),
                    double(m_Time));
        m_Warned = true;
        return;
    }
    // Example: Time 1, phase 0.9 and a 0.2 step wrap to 0.1.
    m_Phase = std::fmod(m_Phase + SFX::SafeStep(dt), m_Time);
    const float c = m_Phase / m_Time;
    if (CTransform* transform = SFX::ParentTransform(this))
    {
        transform->SetScale(m_Scale * c);
        transform->SetPosition(m_StartPosition + m_MoveOffset * c);
    }
    GetParent()->SetTransparency(AlphaAt(m_Phase));
}
