#pragma once
#include "core/math/Ranges.h"
#include "core/math/Vector3.h"
#include "scene/Node.h"

// One wave of its parent, repeated every "Time" seconds while the node plays (from the game's start,
// or Play): with c = time / "Time" the parent's scale is "Scale" x c and its position the start
// position plus "MoveOffset" x c; its transparency rises from 0 to 1 over the first fifth of the wave,
// then follows c from "Alpha".Min to "Alpha".Max. Acts only while the game plays. Main thread only.
class CSFX_Wave : public CNode
{
    VESK_DECLARE_CLASS(CSFX_Wave, CNode)
public:
    CSFX_Wave();
    void InitClass(CPropertyBuilder& builder);
    // Starts the waves, remembering where the parent stands.
    void OnPlay() override;
    void OnTick(float dt) override;
    void Play();
    void Stop() { m_Playing = false; }
    bool IsPlaying() const { return m_Playing; }
    // Seconds into the current wave.
    float GetPhase() const { return m_Phase; }
    // The parent's transparency at `time` into a wave.
    float AlphaAt(float time) const;

    // --- Reflected ---
    float m_Time = 1.0f;
    Vector3 m_Scale = Vector3(1.0f, 1.0f, 1.0f);
    FloatRange m_Alpha{1.0f, 0.0f};
    Vector3 m_MoveOffset;

private:
    float m_Phase = 0.0f;
    Vector3 m_StartPosition;
    bool m_Playing = false;
    bool m_Warned = false;
};
