#pragma once
#include "core/math/AxisAlignedBox.h"
#include "core/math/Color.h"
#include "reflection/TypeName.h"
#include "render/GfxDriver.h"
#include "scene/Node.h"

// Layout enumerations shared by drawables and GUI nodes; registered with CDrawableNode.
enum EGUIOrientation : int
{
    OR_Horizontal = 0,
    OR_Vertical = 1,
};
VESK_DECLARE_ENUM(EGUIOrientation)

enum EGUIHAlignment : int
{
    HA_Left = 0,
    HA_Center = 1,
    HA_Right = 2,
};
VESK_DECLARE_ENUM(EGUIHAlignment)

enum EGUIVAlignment : int
{
    VA_Top = 0,
    VA_Center = 1,
    VA_Bottom = 2,
};
VESK_DECLARE_ENUM(EGUIVAlignment)

VESK_DECLARE_ENUM(EBlendMode)

// The base of every node that draws with a colour and a blend mode. Render objects made by derived
// classes point at m_Color, so colour changes need no rebuild. Main thread only.
class CDrawableNode : public CNode
{
    VESK_DECLARE_CLASS(CDrawableNode, CNode)
public:
    void InitClass(CPropertyBuilder& builder);

    void SetColor(const Color& color) { m_Color = color; }
    // Only the alpha.
    void SetAlpha(float alpha) { m_Color.a = alpha; }
    // While the game is not running, also places the editor bounds.
    void OnInitialize() override;

    const AxisAlignedBox& GetLocalBounds() const { return m_LocalBounds; }
    const AxisAlignedBox& GetEditorWorldBounds() const { return m_EditorWorldBounds; }

    // --- Reflected ---
    Color m_Color = Color(1.0f, 1.0f, 1.0f, 1.0f);
    EBlendMode m_BlendMode = BM_Disabled;

protected:
    AxisAlignedBox m_LocalBounds;
    AxisAlignedBox m_EditorWorldBounds;
};
