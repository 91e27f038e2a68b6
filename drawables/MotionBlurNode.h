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
