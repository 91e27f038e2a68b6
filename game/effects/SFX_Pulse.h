#pragma once
#include "scene/Node.h"

// Makes its parent breathe: the parent's vertical scale becomes sin(time x "Speed") x "Scale" + 1, the
// other components stay. Acts only while the game plays. Main thread only.
class CSFX_Pulse : public CNode
{
    VESK_DECLARE_CLASS(CSFX_Pulse, CNode)
public:
    CSFX_Pulse();
    void InitClass(CPropertyBuilder& builder);
    void OnTick(float dt) override;
    float GetTime() const { return m_Time; }

    // --- Reflected ---
    float m_Speed = 3.0f;
    float m_Scale = 0.05f;

private:
    float m_Time = 0.0f;
};
