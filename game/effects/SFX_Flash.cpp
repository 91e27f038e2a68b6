/*
 * Flashes the parent's transparency; time advances only while the game plays, so the flash pauses
 * with it.
 */
#include "game/effects/SFX_Flash.h"

#include "game/effects/SFX_internal.h"

VESK_IMPLEMENT_CLASS(CSFX_Flash, CClass::CF_Placeable)

CSFX_Flash::CSFX_Flash()
{
    SetFlag(NF_Tickable);
}

void CSFX_Flash::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Speed, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Range, IProperty::PF_Editable);
}

void CSFX_Flash::OnTick(float dt)
{
    if (!SFX::IsGamePlaying())
        return;
    m_Time += SFX::SafeStep(dt);
    if (CNode* parent = GetParent())
        parent->SetTransparency(SFX::SineBetween(m_Range, m_Time * m_Speed));
}
