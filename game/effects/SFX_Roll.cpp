/*
 * Each tick while the game plays, advances its own clock by a sanitized frame time and writes
 * sin(time × Speed) × Range into one rotation component of the parent's own transform, leaving the
 * other two components as they were.
 */
#include "game/effects/SFX_Roll.h"

#include "core/Check.h"
#include "game/effects/SFX_internal.h"

VESK_IMPLEMENT_CLASS(CSFX_Roll, CClass::CF_Placeable)

CSFX_Roll::CSFX_Roll()
{
    SetFlag(NF_Tickable);
}

void CSFX_Roll::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Speed, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Range, IProperty::PF_Editable);
    VESK_PROPERTY_RANGE(builder, Angle, IProperty::PF_Editable, 0.0f, 2.0f);
}

void CSFX_Roll::OnTick(float dt)
{
    if (!SFX::IsGamePlaying())
        return;
    m_Time += SFX::SafeStep(dt);
    CTransform* transform = SFX::ParentTransform(this);
    if (!transform)
        return;
    // The property range is 0 to 2, but a stored value above 2 falls back to z, and the warning is
    // logged once per node.
    unsigned axis = m_Angle;
    if (axis > 2)
    {
        if (!m_Warned)
            VeskLog(LOG_General, "CSFX_Roll '%s': axis %u does not exist, z is rolled", m_Name.c_str(), axis);
        m_Warned = true;
        axis = 2;
    }
    Vector3 rotation = transform->GetRotation();
    (&rotation.x)[axis] = std::sin(m_Time * m_Speed) * m_Range;
    transform->SetRotation(rotation);
}
