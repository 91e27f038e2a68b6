#pragma once
#include "core/math/Ranges.h"
#include "core/math/Vector3.h"
#include "scene/Node.h"

// Jitters its parent through the parent transform's extra layer: every change time (drawn from
// "ChangeTime") a new target offset is drawn within +-"Range" per axis; with "Speed" 0 the parent jumps
// there, otherwise it closes in by dt x "Speed" of the remaining distance each tick. Acts only while
// the game plays. Main thread only.
class CSFX_Chaos : public CNode
{
    VESK_DECLARE_CLASS(CSFX_Chaos, CNode)
public:
    CSFX_Chaos();
    void InitClass(CPropertyBuilder& builder);
    // Gives the parent's transform its extra layer and draws the first change time.
    void OnInitialize() override;
    void OnTick(float dt) override;

    const Vector3& GetTarget() const { return m_Target; }
    // Seconds from the last change to the next.
    float GetChangeTime() const { return m_NextChange; }
    float GetElapsed() const { return m_Elapsed; }

    // --- Reflected ---
    FloatRange m_ChangeTime{0.5f, 1.5f};
    Vector3 m_Range = Vector3(0.1f, 0.1f, 0.0f);
    float m_Speed = 2.0f;

private:
    float DrawChangeTime() const;

    float m_Elapsed = 0.0f;
    float m_NextChange = 0.0f;
    Vector3 m_Target;
};
