/*
 * Moves its parent by random offsets through the extra layer of the parent's transform.
 * OnInitialize creates that layer and draws the first interval. Each playing tick counts the
 * elapsed time, draws a new target offset and interval when the interval has passed, and moves the
 * offset towards the target.
 */
#include "game/effects/SFX_Chaos.h"

#include "core/RandomGenerator.h"
#include "game/effects/SFX_internal.h"

#include <algorithm>

VESK_IMPLEMENT_CLASS(CSFX_Chaos, CClass::CF_Placeable)

namespace
{
float Uniform(float a, float b)
{
    // The bounds are ordered first; without a generator this returns their midpoint.
    return GRand ? GRand->RandomRangeFloat(std::min(a, b), std::max(a, b)) : (a + b) * 0.5f;
}
}

CSFX_Chaos::CSFX_Chaos()
{
    SetFlag(NF_Tickable);
}

void CSFX_Chaos::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, ChangeTime, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Range, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Speed, IProperty::PF_Editable);
}

float CSFX_Chaos::DrawChangeTime() const
{
    return Uniform(m_ChangeTime.Min, m_ChangeTime.Max);
}

void CSFX_Chaos::OnInitialize()
{
    CNode::OnInitialize();
    if (CTransform* transform = SFX::ParentTransform(this))
        transform->CreateExtra();
    m_Elapsed = 0.0f;
    m_NextChange = DrawChangeTime();
}

void CSFX_Chaos::OnTick(float dt)
{
    if (!SFX::IsGamePlaying())
        return;
    CTransform* transform = SFX::ParentTransform(this);
    // The extra layer is created here too, in case the parent changed after initialisation.
    ExtraTrans* extra = transform ? transform->CreateExtra() : nullptr;
    if (!extra)
        return;
    dt = SFX::SafeStep(dt);
    m_Elapsed += dt;
    if (m_Elapsed > m_NextChange)
    {
        m_Elapsed = 0.0f;
        // An axis with a range of 0 always gets 0, as z does by default.
        m_Target = Vector3(Uniform(-m_Range.x, m_Range.x), Uniform(-m_Range.y, m_Range.y), Uniform(-m_Range.z, m_Range.z));
        m_NextChange = DrawChangeTime();
    }
    if (m_Speed == 0.0f)
        extra->m_Position = m_Target;
    else
        extra->m_Position += (m_Target - extra->m_Position) * (dt * m_Speed);
    transform->RequestUpdate();
}
