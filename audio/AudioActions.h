#pragma once
#include "logic/ActionTargets.h"
#include "scene/WorldServices.h"

// What the action language ("Sound", "SoundRand", "SoundLoop", "Music") and the world (music stops
// with play) ask of audio, done through GAudio; without it they do nothing. Installed by the audio
// system module while GAudio exists. Main thread only.
class CAudioActions : public IActionAudio, public IAudioServices
{
public:
    // --- IActionAudio ---
    void PlaySound(const std::string& name, float volume) override;
    // On channel 0.
    void PlayMusic(const std::string& name, bool loop) override;
    // A detached CSoundNode looping the sample; null when no sound can be made.
    CNode* CreateLoopingSound(const std::string& name, float volume) override;

    // --- IAudioServices ---
    // Every music channel.
    void StopMusic() override;
    void StopAll() override;
};
