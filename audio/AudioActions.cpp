/*
 * Routes action-language and world audio requests to GAudio, and does nothing when GAudio is
 * absent.
 */
#include "audio/AudioActions.h"

#include "audio/AudioSystem.h"
#include "audio/SoundNode.h"

#include <algorithm>
#include <cmath>

void CAudioActions::PlaySound(const std::string& name, float volume)
{
    if (!GAudio)
        return;
    // A negative volume means no volume was given: PlaySample plays at 1.0. Either way the
    // sound-effects volume scales the result.
    if (volume < 0.0f)
        GAudio->PlaySample(name.c_str());
    else
        GAudio->PlaySampleWithVol(name.c_str(), volume);
}

void CAudioActions::PlayMusic(const std::string& name, bool loop)
{
    if (GAudio)
        GAudio->PlayTrack(name.c_str(), 0, loop);
}

CNode* CAudioActions::CreateLoopingSound(const std::string& name, float volume)
{
    if (!GAudio || !GAudio->IsInitialized())
        return nullptr;
    CSoundNode* node = CObject::CreateObject<CSoundNode>();
    if (!node)
        return nullptr;
    node->m_Sample = name;
    // Volume 0..1 maps to 0..100 and is clamped into the byte: 0.8 gives 80, 3.0 gives 255 and -1
    // gives 0.
    node->m_Volume = (unsigned char)std::clamp(std::lround(volume * 100.0f), 0L, 255L);
    node->m_Looped = true;
    node->Setup();
    // A node whose Setup produced no sound is destroyed rather than handed back.
    if (!node->GetSound())
    {
        node->Destroy();
        return nullptr;
    }
    return node;
}

void CAudioActions::StopMusic()
{
    if (!GAudio)
        return;
    for (unsigned short channel = 0; channel < CAudioSystem::NumMusicChannels; ++channel)
        GAudio->StopMusic(channel);
}

void CAudioActions::StopAll()
{
    if (GAudio)
        GAudio->StopAll();
}
