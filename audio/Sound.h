#pragma once
#include "core/math/Vector3.h"

class CSoundResource;

// One OpenAL source and the sound resource attached to it. Pooled one-shot samples and the dedicated
// sounds of CAudioSystem::CreateSound are both CSounds; the audio system creates and frees them. The
// setters drive the source directly. Main thread only.
class CSound
{
public:
    CSound() = default;
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    // --- Source state ---
    bool IsPlaying() const;
    // Neither playing nor paused.
    bool IsStopped() const;
    void Play();
    void Pause();
    void Stop();
    void SetLooping(bool loop);
    void SetGain(float gain);
    // Listener-relative at the origin (plays as it is, whatever the listener's position).
    void MakeNonPositional();
    // In the world at `position`, fading linearly from full at `referenceDistance` to nothing at
    // `maxDistance` (the audio system's distance model).
    void MakePositional(const Vector3& position, float referenceDistance, float maxDistance);
    void SetPosition(const Vector3& position);
    float GetGain() const;

    unsigned m_Source = 0;
    CSoundResource* m_Resource = nullptr;
    // Set when CAudioSystem::Pause paused it, so Resume plays it again.
    bool m_PausedBySystem = false;
};
