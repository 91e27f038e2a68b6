/*
 * Tints its drawable parent for a limited time. OnInitialize saves the parent's colour and blend
 * mode and switches it to BM_Tint. Each playing tick sets the tint alpha, and RestoreAndDie puts
 * the saved values back and destroys this node.
 */
#include "game/effects/SFX_Highlight.h"

#include "core/Check.h"
#include "drawables/DrawableNode.h"
#include "game/effects/SFX_internal.h"

VESK_IMPLEMENT_CLASS(CSFX_Highlight, CClass::CF_Placeable)

CSFX_Highlight::CSFX_Highlight()
{
    SetFlag(NF_Tickable);
}

void CSFX_Highlight::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Speed, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Range, IProperty::PF_Editable);
}

CDrawableNode* CSFX_Highlight::Target() const
{
    return Cast<CDrawableNode>(GetParent());
}

void CSFX_Highlight::RefreshBlend(CDrawableNode* drawable)
{
    // Render objects are rebuilt only for a drawable that is attached, visible and not being
    // destroyed.
    if (drawable->IsAttached() && drawable->IsVisible() && !drawable->IsMarkedToDestroy())
        drawable->CreateRenderObjects();
}

void CSFX_Highlight::OnInitialize()
{
    CNode::OnInitialize();
    CDrawableNode* drawable = Target();
    if (!drawable)
    {
        VeskLog(LOG_General, "CSFX_Highlight '%s': the parent is no drawable; nothing to highlight", m_Name.c_str());
        return;
    }
    m_Saved = drawable;
    m_SavedColor = drawable->m_Color;
    m_SavedBlendMode = drawable->m_BlendMode;
    drawable->m_BlendMode = BM_Tint;
    RefreshBlend(drawable);
}

void CSFX_Highlight::RestoreAndDie()
{
    // The saved values go back only when the parent is still the drawable that was saved and is
    // still alive.
    if (m_Saved && m_Saved == Target() && !m_Saved->IsMarkedToDestroy())
    {
        m_Saved->m_Color = m_SavedColor;
        m_Saved->m_BlendMode = m_SavedBlendMode;
        RefreshBlend(m_Saved);
    }
    // m_Saved is cleared before Destroy, so a later OnRelease does nothing more.
    m_Saved = nullptr;
    if (!IsMarkedToDestroy())
        Destroy();
}

void CSFX_Highlight::OnRelease()
{
    if (m_Saved)
        RestoreAndDie();
    CNode::OnRelease();
}

void CSFX_Highlight::OnTick(float dt)
{
    if (!SFX::IsGamePlaying() || IsMarkedToDestroy())
        return;
    CDrawableNode* drawable = Target();
    // A new or missing parent ends the highlight, and the old parent is left as it is.
    if (!drawable || drawable != m_Saved)
    {
        RestoreAndDie();
        return;
    }
    dt = SFX::SafeStep(dt);
    m_Time += dt;
    m_RemainingTime -= dt;
    // A parent that is not fully opaque ends the highlight at once.
    if (m_RemainingTime <= 0.0f || drawable->GetAbsoluteTransparency() < 1.0f)
    {
        RestoreAndDie();
        return;
    }
    float strength = SFX::SineBetween(m_Range, m_Time * m_Speed);
    if (m_RemainingTime < FadeOutTime)
        strength *= m_RemainingTime / FadeOutTime;
    // Only alpha carries the strength; the saved RGB stays as the tint colour.
    drawable->m_Color = Color(m_SavedColor.r, m_SavedColor.g, m_SavedColor.b, strength);
}
