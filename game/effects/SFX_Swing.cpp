/*
 * Each tick while the game plays, advances a clock started at StartTime (0 when that is not
 * finite) and sets the parent's whole rotation to Range scaled per axis by sin(time × Speed),
 * replacing all three components.
 */
#include "game/effects/SFX_Swing.h"

#include "game/effects/SFX_internal.h"

VESK_IMPLEMENT_CLASS(CSFX_Swing, CClass::CF_Placeable)

CSFX_Swing::CSFX_Swing()
{
    SetFlag(NF_Tickable);
}

void CSFX_Swing::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Speed, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Range, IProperty::PF_Editable);
    VESK_PROPERTY(builder, StartTime, IProperty::PF_Editable);
}

void CSFX_Swing::OnInitialize()
{
    CNode::OnInitialize();
    m_Time = std::isfinite(m_StartTime) ? m_StartTime : 0.0f;
}

void CSFX_Swing::OnTick(float dt)
{
    if (!SFX::IsGamePlaying())
        return;
    m_Time += SFX::SafeStep(dt);
    if (CTransform* transform = SFX::ParentTransform(this))
        transform->SetRotation(m_Range * std::sin(m_Time * m_Speed));
}
