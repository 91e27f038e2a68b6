/*
 * Makes its parent breathe vertically while the game plays, rewriting only the y scale each tick.
 */
#include "game/effects/SFX_Pulse.h"

#include "game/effects/SFX_internal.h"

VESK_IMPLEMENT_CLASS(CSFX_Pulse, CClass::CF_Placeable)

CSFX_Pulse::CSFX_Pulse()
{
    SetFlag(NF_Tickable);
}

void CSFX_Pulse::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Speed, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Scale, IProperty::PF_Editable);
}

void CSFX_Pulse::OnTick(float dt)
{
    if (!SFX::IsGamePlaying())
        return;
    m_Time += SFX::SafeStep(dt);
    CTransform* transform = SFX::ParentTransform(this);
    if (!transform)
        return;
    Vector3 scale = transform->GetScale();
    // x and z keep the parent's current values. Example: with Scale 0.05, y swings between 0.95
    // and 1.05.
    scale.y = std::sin(m_Time * m_Speed) * m_Scale + 1.0f;
    transform->SetScale(scale);
}
