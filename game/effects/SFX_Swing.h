#pragma once
#include "core/math/Vector3.h"
#include "scene/Node.h"

// Swings its parent: the parent's rotation becomes sin(time x "Speed") x "Range" (degrees per axis),
// with the phase starting at "StartTime" so neighbours can swing out of step. Acts only while the
// game plays. Main thread only.
class CSFX_Swing : public CNode
{
    VESK_DECLARE_CLASS(CSFX_Swing, CNode)
public:
    CSFX_Swing();
    void InitClass(CPropertyBuilder& builder);
    void OnInitialize() override;
    void OnTick(float dt) override;
    float GetTime() const { return m_Time; }

    // --- Reflected ---
    float m_Speed = 1.0f; // radians of phase per second
    Vector3 m_Range = Vector3(0.0f, 0.0f, 10.0f);
    float m_StartTime = 0.0f;

private:
    float m_Time = 0.0f;
};
