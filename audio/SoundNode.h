#pragma once
#include "core/math/Ranges.h"
#include "scene/Node.h"

#include <string>

class CSound;

// A node that makes a scene sound: either one looping sample that follows the node ("Looped"), or
// one-shot samples replayed at random intervals ("Interval"; "Sample" may list several names separated
// by commas, one picked at random each time). With a "FallOff" range the sound is positional and fades
// linearly from FallOff.Min to FallOff.Max units from the listener. "State" 0 silences it. Any property
// change rebuilds the sound. Main thread only.
class CSoundNode : public CNode
{
    VESK_DECLARE_CLASS(CSoundNode, CNode)
public:
    CSoundNode();
    void InitClass(CPropertyBuilder& builder);

    void OnPropertyPostChange(IProperty* property) override;
    void OnPlay() override;
    void OnChangeState(char state) override;
    void OnTick(float dt) override;
    void OnRelease() override;
    // Editor: the fall-off range of a selected node as two circles (green inner, red outer).
    void GenerateEditorRenderFragments() override;

    // Drops the current sound and builds it again from the properties.
    void Setup();
    // The looping sound holds (and goes on from where it was on Resume).
    using CNode::Pause;
    void Pause();
    void Resume();
    // After an editor move: the looping sound goes where the node is now.
    void OnEditModifiedTransform(CNode* node, unsigned char event, void* payload);

    CSound* GetSound() const { return m_Sound; }
    float GetNextSampleTime() const { return m_NextSampleTime; }
    bool HasFallOff() const { return m_FallOff.Min != 0.0f || m_FallOff.Max != 0.0f; }

    // --- Reflected ---
    char m_State = 1;
    std::string m_Sample = "bell";
    unsigned char m_Volume = 100;
    bool m_Looped = false;
    FloatRange m_Interval{2.0f, 4.0f};
    FloatRange m_FallOff{0.0f, 0.0f};

private:
    void ScheduleNextSample();
    Vector3 SoundPosition() const;
    std::string PickSample() const;

    CSound* m_Sound = nullptr;
    float m_NextSampleTime = 0.0f;
    bool m_SoundPaused = false;
};
