/*
 * Registers the GUI orientation, alignment and blend-mode enums under their names for reflection.
 * It also declares the Color and BlendMode properties shared by every drawable, and gives
 * drawables their base initialization.
 */
#include "drawables/DrawableNode.h"

#include "reflection/PropertyBuilder.h"
#include "scene/Game.h"

VESK_IMPLEMENT_ENUM(EGUIOrientation)
{
    builder.Add("OR_Horizontal", OR_Horizontal).Add("OR_Vertical", OR_Vertical);
}

VESK_IMPLEMENT_ENUM(EGUIHAlignment)
{
    builder.Add("HA_Left", HA_Left).Add("HA_Center", HA_Center).Add("HA_Right", HA_Right);
}

VESK_IMPLEMENT_ENUM(EGUIVAlignment)
{
    builder.Add("VA_Top", VA_Top).Add("VA_Center", VA_Center).Add("VA_Bottom", VA_Bottom);
}

VESK_IMPLEMENT_ENUM(EBlendMode)
{
    builder.Add("BM_Disabled", BM_Disabled)
        .Add("BM_Alpha", BM_Alpha)
        .Add("BM_Add", BM_Add)
        .Add("BM_AddWithAlpha", BM_AddWithAlpha)
        .Add("BM_Lighten", BM_Lighten)
        .Add("BM_LightenX2", BM_LightenX2)
        .Add("BM_LightenX4", BM_LightenX4)
        .Add("BM_AlphaTest", BM_AlphaTest)
        .Add("BM_SolidColor", BM_SolidColor)
        .Add("BM_Tint", BM_Tint)
        .Add("BM_Water", BM_Water)
        .Add("BM_AlphaPremultiplied", BM_AlphaPremultiplied)
        .Add("BM_Shadow", BM_Shadow)
        .Add("BM_Colored", BM_Colored);
}

// Abstract: only subclasses are created, and they inherit the properties declared below.
VESK_IMPLEMENT_CLASS(CDrawableNode, CClass::CF_Abstract)

void CDrawableNode::InitClass(CPropertyBuilder& builder)
{
    // GUI nodes name these in their properties; they exist once any drawable is registered.
    GetStaticEnum(static_cast<EGUIOrientation*>(nullptr));
    GetStaticEnum(static_cast<EGUIHAlignment*>(nullptr));
    GetStaticEnum(static_cast<EGUIVAlignment*>(nullptr));
    // Color and BlendMode are the values each subclass copies into its render objects.
    VESK_PROPERTY(builder, Color, IProperty::PF_Editable);
    VESK_PROPERTY(builder, BlendMode, IProperty::PF_Editable);
}

void CDrawableNode::OnInitialize()
{
    // The base node initializes first, then editor bounds are derived from whatever local bounds
    // exist at that point.
    CNode::OnInitialize();
    const bool editing = !GGame || !GGame->m_Playing;
    // Outside play, world bounds are set only when a transform is found and the local bounds are
    // non-empty; otherwise m_EditorWorldBounds keeps its earlier value.
    if (editing)
        if (CTransform* transform = GetNearestTransform())
            if (!m_LocalBounds.IsEmpty())
                m_EditorWorldBounds = m_LocalBounds.Transformed(transform->GetWorldMatrix());
}
