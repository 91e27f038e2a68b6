#pragma once
#include "scene/Node.h"

// Shows ("State" true) or hides its parent when the game starts playing. With both "ShowTime" and
// "HideTime" above 0 it then blinks: shown for "ShowTime", faded out over "FadeTime", hidden for
// "HideTime", faded back in over "FadeTime", and again. Acts only while the game plays (it keeps
// ticking while the parent is hidden). Main thread only.
class CSFX_ShowHide : public CNode
{
    VESK_DECLARE_CLASS(CSFX_ShowHide, CNode)
public:
    enum EPhase : unsigned char
    {
        P_Shown,
        P_FadingOut,
        P_Hidden,
        P_FadingIn,
    };

    CSFX_ShowHide();
    void InitClass(CPropertyBuilder& builder);
    void OnPlay() override;
    void OnTick(float dt) override;
    EPhase GetPhase() const { return m_Phase; }

    // --- Reflected ---
    bool m_State = true;
    float m_ShowTime = 0.0f;
    float m_HideTime = 0.0f;
    float m_FadeTime = 0.0f;

private:
    bool Blinks() const;
    void Enter(EPhase phase);

    EPhase m_Phase = P_Shown;
    float m_PhaseTime = 0.0f;
};
