#pragma once
#include "core/math/Vector2.h"
#include "reflection/EngineTypes.h"
#include "scene/Node.h"

// Fits a node to the actual screen: places it at a fraction of the screen (PositionAlign) and scales it
// by the screen's size relative to the reference screen (ScreenScaler), with extra magnification on
// small touch screens. The formatted transform is the first child's, else the parent's. Runs after
// loading, after every property change and on the global message "RefreshUI".
//
//   CUIFormatterNode* corner = CObject::CreateObject<CUIFormatterNode>();
//   corner->m_PositionAlign = Vector2(1, 0);     // the top right corner
//   corner->m_ScreenScaler = Vector2(0, 1);      // scaled with the screen height
//   corner->AddChild(pauseButton);
//
// Main thread only.
class CUIFormatterNode : public CNode
{
    VESK_DECLARE_CLASS(CUIFormatterNode, CNode)
public:
    CUIFormatterNode();
    void InitClass(CPropertyBuilder& builder);

    void OnPostLoad() override;
    void OnPropertyPostChange(IProperty* property) override;
    void OnGlobalMessage(const std::string& message, unsigned int value) override;

    // The screen size layouts are authored for.
    static Vector2 s_RefScreenRes;

    // --- Reflected ---
    Vector2 m_PositionAlign = Vector2(-1.0f, -1.0f);
    Vector2 m_ScreenScaler = Vector2(0.0f, 1.0f);
    float m_SmallScreenMagnify = 1.0f;
    Vector2 m_SSMToPosRatio;

private:
    CTransform* FormattedTransform() const;
};
