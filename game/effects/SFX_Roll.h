#pragma once
#include "scene/Node.h"

// Rolls its parent about one axis: rotation component "Angle" (0 x, 1 y, 2 z) becomes
// sin(time x "Speed") x "Range" degrees; the other components stay. Acts only while the game plays.
// Main thread only.
class CSFX_Roll : public CNode
{
    VESK_DECLARE_CLASS(CSFX_Roll, CNode)
public:
    CSFX_Roll();
    void InitClass(CPropertyBuilder& builder);
    void OnTick(float dt) override;
    float GetTime() const { return m_Time; }

    // --- Reflected ---
    float m_Speed = 2.0f;
    float m_Range = 15.0f;
    unsigned char m_Angle = 2;

private:
    float m_Time = 0.0f;
    bool m_Warned = false;
};
