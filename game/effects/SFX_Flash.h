#pragma once
#include "core/math/Ranges.h"
#include "scene/Node.h"

// Flashes its parent: the parent's transparency sweeps "Range" along a sine of time x "Speed". Acts only
// while the game plays. Main thread only.
class CSFX_Flash : public CNode
{
    VESK_DECLARE_CLASS(CSFX_Flash, CNode)
public:
    CSFX_Flash();
    void InitClass(CPropertyBuilder& builder);
    void OnTick(float dt) override;
    float GetTime() const { return m_Time; }

    // --- Reflected ---
    float m_Speed = 4.0f;
    FloatRange m_Range{0.3f, 1.0f};

private:
    float m_Time = 0.0f;
};
