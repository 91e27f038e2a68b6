#pragma once
#include "audio/MusicStream.h"
#include "core/math/Vector3.h"

#include <sparsehash/dense_hash_map>

#include <memory>
#include <string>
#include <vector>

class CSound;
class CSoundResource;

// Plays short samples and streamed music through the default OpenAL device. Samples are WAV sound
// resources ("sounds/<name>.wav") attached to sources from a pool that grows to the largest number of
// samples ever playing at once; music plays on three channels, each a CMusicStream with its own thread.
//
// Without a device (servers, CI, a machine without sound) construction logs one line and every
// operation does nothing and returns null: the game runs silently.
//
// One instance, GAudio, made by the audio system module after the renderer and deleted after the
// resource manager. Main thread only; the music channels lock themselves.
class CAudioSystem
{
public:
    static constexpr unsigned short NumMusicChannels = 3;

    // `openDevice` false stays silent without asking for a device (headless runs).
    explicit CAudioSystem(bool openDevice = true);
    CAudioSystem(const CAudioSystem&) = delete;
    CAudioSystem& operator=(const CAudioSystem&) = delete;
    ~CAudioSystem();

    bool IsInitialized() const { return m_Initialized; }
    bool IsDisabled() const { return m_AudioDisabled; }
    float GetMusicVolume() const { return m_MusicVolume; }
    float GetSoundFXsVolume() const { return m_SoundFXsVolume; }

    // --- One-shot samples from the pool (null when nothing plays) ---
    // Non-positional at the sound-effects volume.
    CSound* PlaySample(const char* name);
    // Non-positional at the sound-effects volume times `volume`.
    CSound* PlaySampleWithVol(const char* name, float volume);
    // In the world at `position` with `gain` (the sound-effects volume does not apply).
    CSound* PlaySample3D(const char* name, const Vector3& position, float gain);
    CSound* PlaySample3DWithRange(const char* name, const Vector3& position, float gain, float referenceDistance,
                                  float maxDistance);

    // --- Dedicated sounds (looping sounds of sound nodes) ---
    // A source of its own with the sample attached, listener-relative at the origin, not playing; null
    // without a device, with audio or sounds disabled, or when the sample cannot be had.
    CSound* CreateSound(const char* name);
    // Gives the sound back; one still playing is freed by the first OnTick after it stops.
    void ReleaseSound(CSound* sound);

    // --- Music ---
    // Opens "music/<name>.ogg" on the channel (0..2) and plays it looping.
    void PlayMusic(const char* name, unsigned short channel);
    void PlayTrack(const char* name, unsigned short channel, bool loop);
    void StopMusic(unsigned short channel);
    // Null for a channel out of range.
    CMusicStream* GetMusicChannel(unsigned short channel);
    const std::string& GetLastMusic() const { return m_LastMusic; }

    // --- Volumes (the player's settings) ---
    // Applies to every channel at once and to tracks started later.
    void SetMusicVolume(float volume);
    // Applies to samples started later.
    void SetSoundFXsVolume(float volume);

    // Every pooled and given-back sample and every music channel (shutdown, the world's stop).
    void StopAll();
    void DisableAudio(bool disable);
    void DisableSounds(bool disable);
    // Enabling again restarts the last requested music on channel 0, looping.
    void DisableMusic(bool disable);
    bool IsMusicDisabled() const { return m_MusicDisabled; }
    bool IsSoundsDisabled() const { return m_SoundsDisabled; }

    // Focus loss: everything playing pauses; Resume goes on where it was. Each acts once.
    void Pause();
    void Resume();
    bool IsPaused() const { return m_Paused; }

    void SetListenerPosition(const Vector3& position);
    const Vector3& GetListenerPosition() const { return m_ListenerPosition; }
    // The resource is going: every source playing it stops and lets its buffer go (no count is given
    // back; the resource is past counting). Called by the resource itself.
    void ForgetResource(CSoundResource* resource);
    // Detaches the resources of pooled sources that have finished.
    void CleanUpSounds();
    // The listener follows the world's camera while the game plays; released sounds that have stopped
    // are freed.
    void OnTick(float step);

    void RegisterLayeredSound(const std::string& name, unsigned char flag);
    void Microphone_Enable(bool) {}
    float Microphone_GetLevel() { return 0.0f; }

    // For tests and diagnostics.
    size_t GetPoolSize() const { return m_SamplePool.size(); }
    const std::vector<CSound*>& GetSamplePool() const { return m_SamplePool; }
    size_t GetNumReleasedSounds() const { return m_Released.size(); }
    size_t GetNumCreatedSounds() const { return m_Created.size(); }

private:
    CSound* GetBestSound(const char* name);
    CSoundResource* GetSampleResource(const char* name);
    void Detach(CSound* sound);
    void FreeSound(CSound* sound);
    void StopPool();

    bool m_Initialized = false;
    std::vector<CSound*> m_SamplePool;
    std::vector<CSound*> m_Released;
    std::vector<CSound*> m_Created;
    std::unique_ptr<CMusicStream> m_Music[NumMusicChannels];
    bool m_AudioDisabled = false;
    bool m_MusicDisabled = false;
    bool m_SoundsDisabled = false;
    bool m_Paused = false;
    Vector3 m_ListenerPosition;
    float m_MusicVolume = 0.6f;
    float m_SoundFXsVolume = 1.0f;
    google::dense_hash_map<std::string, bool> m_LayeredSounds;
    std::string m_LastMusic;

    void* m_Device = nullptr;
    void* m_Context = nullptr;
};

// The audio system; null while none exists. Main thread only.
extern CAudioSystem* GAudio;
