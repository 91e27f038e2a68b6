#pragma once
#include "core/math/Color.h"
#include "core/math/Ranges.h"
#include "drawables/DrawableNode.h"
#include "scene/Node.h"

// The hover glow of a clickable drawable: on initialisation it remembers the parent's colour and blend
// mode and tints the parent (BM_Tint); while the game plays the tint's strength sweeps "Range" along a
// sine of time x "Speed", fading out over the last quarter second. When its remaining time runs out or
// the parent is no longer fully opaque it gives the parent its colour and blend mode back and destroys
// itself. Whoever hovers refreshes the remaining time. Main thread only.
class CSFX_Highlight : public CNode
{
    VESK_DECLARE_CLASS(CSFX_Highlight, CNode)
public:
    static constexpr float FadeOutTime = 0.25f;

    CSFX_Highlight();
    void InitClass(CPropertyBuilder& builder);
    void OnInitialize() override;
    void OnTick(float dt) override;
    // Restores the parent when it is destroyed some other way.
    void OnRelease() override;

    void SetRemainingTime(float seconds) { m_RemainingTime = seconds; }
    float GetRemainingTime() const { return m_RemainingTime; }

    // --- Reflected ---
    float m_Speed = 8.0f;
    FloatRange m_Range{0.0f, 0.2f};

private:
    CDrawableNode* Target() const;
    void RestoreAndDie();
    // Rebuilds the parent's render objects, which take the blend mode when they are made.
    static void RefreshBlend(CDrawableNode* drawable);

    float m_Time = 0.0f;
    float m_RemainingTime = 0.5f;
    Color m_SavedColor;
    EBlendMode m_SavedBlendMode = BM_Disabled;
    CDrawableNode* m_Saved = nullptr;
};
