#pragma once
#include "core/math/Color.h"
#include "scene/Node.h"

// Leaves fading copies of its parent behind while the game runs: every Interval seconds the parent is
// cloned in place (additive, half as opaque, never ticked) and the copy fades out over FadeTime and is
// destroyed by an action queue. Main thread only.
class CMotionBlurNode : public CNode
{
    VESK_DECLARE_CLASS(CMotionBlurNode, CNode)
public:
    CMotionBlurNode();
    void InitClass(CPropertyBuilder& builder);

    void OnInitialize() override;
    void OnTick(float dt) override;

    // How the copies look (not reflected; the game sets them for thrown food). The colour is given to
    // drawable copies; the alpha (0..1, out-of-range values are clamped) scales the copy's transparency;
    // stripped copies leave the parent's children behind.
    void SetCopyColor(const Color& color) { m_CopyColor = color; }
    void SetCopyAlpha(float alpha);
    float GetCopyAlpha() const { return m_CopyAlpha; }
    void SetStripChildren(bool strip) { m_StripChildren = strip; }

    // --- Reflected ---
    float m_Interval = 0.05f; // seconds between copies
    float m_FadeTime = 0.3f;

private:
    void MakeCopy(CNode* parent);

    float m_Countdown = 0.0f;
    float m_CopyAlpha = 0.5f;
    bool m_StripChildren = true;
    Color m_CopyColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
};
