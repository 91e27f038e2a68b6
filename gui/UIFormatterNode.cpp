/*
 * Positions and scales a transform to fit the actual viewport. OnPostLoad picks the first child's
 * transform, else the parent's, and places it at a fraction of the viewport's reference size or of
 * a perspective pass's visible area. It then scales it by the viewport size relative to
 * s_RefScreenRes, with extra magnification on tablets. OnPostLoad is the only worker: property
 * changes on an attached node and the "RefreshUI" message run it again, and each run writes
 * absolute values computed from the properties, so repeated runs do not accumulate.
 */
#include "gui/UIFormatterNode.h"

#include "core/Check.h"
#include "reflection/PropertyBuilder.h"
#include "render/RenderPass.h"
#include "render/Viewport.h"
#include "scene/WorldServices.h"

#include <cmath>

VESK_IMPLEMENT_CLASS(CUIFormatterNode, 0)

Vector2 CUIFormatterNode::s_RefScreenRes = Vector2(1024.0f, 768.0f);

// Requests OnPostLoad, where formatting first happens.
CUIFormatterNode::CUIFormatterNode() { SetFlag(NF_WantsPostLoad); }

void CUIFormatterNode::InitClass(CPropertyBuilder& builder)
{
    constexpr unsigned char E = IProperty::PF_Editable;
    VESK_PROPERTY(builder, PositionAlign, E);
    VESK_PROPERTY(builder, ScreenScaler, E);
    VESK_PROPERTY(builder, SmallScreenMagnify, E);
    VESK_PROPERTY(builder, SSMToPosRatio, E);
}

CTransform* CUIFormatterNode::FormattedTransform() const
{
    // Only the first child is tried; its siblings are ignored.
    if (CNode* child = GetChildren())
        if (CTransform* transform = child->GetTransform())
            return transform;
    return GetParent() ? GetParent()->GetTransform() : nullptr;
}

void CUIFormatterNode::OnPostLoad()
{
    CRenderPass* pass = GetRenderPass();
    CViewport* viewport = pass ? pass->GetViewport() : nullptr;
    CTransform* transform = FormattedTransform();
    if (!viewport || !transform)
    {
        VeskLog(LOG_General, "UI formatter '%s': %s, nothing to format", m_Name.c_str(),
                !viewport ? "no render pass or viewport" : "neither the first child nor the parent has a transform");
        return;
    }
    const float width = viewport->m_RefSize.x, height = viewport->m_RefSize.y;
    const bool tablet = SystemServices().IsTablet();
    const bool perspective = RenderServices().IsPerspectivePass(pass);

    // (-1, -1) leaves the position alone; any other value sets both axes, so a -1 on one axis is
    // used as a fraction.
    if (m_PositionAlign.x != -1.0f || m_PositionAlign.y != -1.0f)
    {
        float align[2] = {m_PositionAlign.x, m_PositionAlign.y};
        const float ratios[2] = {m_SSMToPosRatio.x, m_SSMToPosRatio.y};
        // With a magnification of 1.5, a ratio of 1 and an align of 0.2 give 0.3, while a ratio of
        // -1 and an align of 0.8 give 1 - 0.2 * 1.5 = 0.7; a ratio of 0 keeps the align.
        if (tablet)
            for (int i = 0; i < 2; ++i)
            {
                // The sign picks the edge the magnification pushes away from.
                if (ratios[i] > 0.0f)
                    align[i] = align[i] * ratios[i] * m_SmallScreenMagnify;
                else if (ratios[i] < 0.0f)
                    align[i] = 1.0f - std::fabs(ratios[i]) * (1.0f - align[i]) * m_SmallScreenMagnify;
            }
        Vector3 position(width * align[0], height * align[1], 0.0f);
        // Perspective passes map the fractions onto the pass's visible area instead of the
        // reference size.
        if (perspective)
            for (int i = 0; i < 2; ++i)
                position[i] = pass->m_VisibleMin[i] + (pass->m_VisibleMax[i] - pass->m_VisibleMin[i]) * align[i];
        transform->SetPosition(position);
    }

    Vector3 scale(1.0f, 1.0f, 1.0f);
    // Screen scaling applies only to 2D passes whose viewport differs from the reference: at 2048
    // by 1536 with ScreenScaler (0, 1), s = 1536 / 768 = 2 on both axes.
    if (!perspective && (width != s_RefScreenRes.x || height != s_RefScreenRes.y))
    {
        // A non-zero x factor scales x by the width; y follows the height when its own factor is
        // non-zero, and otherwise takes the same value as x.
        if (m_ScreenScaler.x != 0.0f)
        {
            const float s = m_ScreenScaler.x * width / s_RefScreenRes.x;
            scale = Vector3(s, m_ScreenScaler.y != 0.0f ? height / s_RefScreenRes.y * m_ScreenScaler.y : s, 1.0f);
        }
        else
        {
            const float s = m_ScreenScaler.y * height / s_RefScreenRes.y;
            scale = Vector3(s, s, 1.0f);
        }
    }
    if (tablet && m_SmallScreenMagnify != 1.0f)
    {
        scale.x *= m_SmallScreenMagnify;
        scale.y *= m_SmallScreenMagnify;
    }
    else if (m_ScreenScaler.x == 0.0f && m_ScreenScaler.y == 0.0f)
        return;
    // The depth scale is preserved, and the scale is written only when x or y differs by more than
    // 1e-6.
    scale.z = transform->GetScale().z;
    const Vector3 old = transform->GetScale();
    if (std::fabs(old.x - scale.x) > 1e-6f || std::fabs(old.y - scale.y) > 1e-6f)
    {
        transform->SetScale(scale);
        transform->RequestUpdate();
    }
}

void CUIFormatterNode::OnPropertyPostChange(IProperty* property)
{
    CNode::OnPropertyPostChange(property);
    if (IsAttached())
        OnPostLoad();
}

void CUIFormatterNode::OnGlobalMessage(const std::string& message, unsigned int)
{
    if (message == "RefreshUI")
        OnPostLoad();
}
