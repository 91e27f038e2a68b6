/*
 * Wraps one OpenAL device and context and keeps every sound source in one of three lists. The
 * reusable pool holds fire-and-forget samples, m_Created holds sounds made for an owner by
 * CreateSound, and m_Released holds sounds an owner gave back that are still finishing, which
 * OnTick frees once they stop. A source holds one reference on its sample resource while a buffer
 * is bound, and Detach drops it. Music plays through one CMusicStream per channel. When the device
 * cannot be opened, m_Initialized stays false and most calls return early or give null.
 */
#include "audio/AudioSystem.h"

#include "audio/Sound.h"
#include "audio/SoundResourceWAV.h"
#include "core/Check.h"
#include "resources/ResourceManager.h"
#include "scene/Game.h"
#include "scene/Node.h"
#include "scene/Transform.h"
#include "scene/World.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>

CAudioSystem* GAudio = nullptr;

namespace
{
// PlaySample3D passes this as the maximum distance, so those sounds get no practical far limit.
constexpr float FarAway = 3.4028235e38f;
} // namespace

CAudioSystem::CAudioSystem(bool openDevice)
{
    // The empty string is the map's reserved empty key, which is why RegisterLayeredSound ignores
    // empty names.
    m_LayeredSounds.set_empty_key(std::string());
    if (!openDevice)
    {
        VeskLog(LOG_General, "Audio: no sound device wanted; running silent");
        return;
    }
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device)
    {
        VeskLog(LOG_General, "Audio: open default audio device failed (%d)", int(alcGetError(nullptr)));
        return;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    // On failure the context and device are released and m_Initialized stays false, leaving the
    // system silent.
    if (!context || !alcMakeContextCurrent(context))
    {
        VeskLog(LOG_General, "Audio: create audio context failed (%d)", int(alcGetError(device)));
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(device);
        return;
    }
    m_Device = device;
    m_Context = context;
    CSoundResource::ResolveStaticUpload();

    for (auto& channel : m_Music)
        channel = std::make_unique<CMusicStream>();
    // The listener faces negative z with positive y up; the linear clamped model fades each source
    // between its reference and maximum distance.
    const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_ORIENTATION, orientation);
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    VeskLog(LOG_General, "CAudioSystem:Initialized");
    m_Initialized = true;
}

CAudioSystem::~CAudioSystem()
{
    if (m_Initialized)
    {
        // Stopping first means no source is playing when its buffer is unbound and the source
        // deleted.
        StopAll();
        for (std::vector<CSound*>* list : {&m_SamplePool, &m_Created, &m_Released})
        {
            for (CSound* sound : *list)
                FreeSound(sound);
            list->clear();
        }
        // Each channel's thread ends before its source and buffers go.
        for (auto& channel : m_Music)
            channel.reset();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext*>(m_Context));
        alcCloseDevice(static_cast<ALCdevice*>(m_Device));
        CSoundResource::ResolveStaticUpload();
    }
    VeskLog(LOG_General, "CAudioSystem:Released");
}

// ---------------------------------------------------------------------------------------------------
// Samples

CSoundResource* CAudioSystem::GetSampleResource(const char* name)
{
    if (!name || !*name || !GResourceManager)
        return nullptr;
    // A sample is the WAV resource named after it, so "click" loads "click.wav"; one without an
    // uploaded buffer (ID 0) counts as missing.
    CSoundResource* resource = GResourceManager->GetResource<CSoundResourceWAV>(std::string(name) + ".wav");
    return resource && resource->GetBufferID() ? resource : nullptr;
}

void CAudioSystem::Detach(CSound* sound)
{
    if (!sound->m_Resource)
        return;
    // OpenAL only lets a buffer go from a source that is not playing or paused.
    sound->Stop();
    alSourcei(sound->m_Source, AL_BUFFER, 0);
    // Drops the reference taken when the buffer was bound in GetBestSound or CreateSound.
    sound->m_Resource->DecRef();
    sound->m_Resource = nullptr;
}

void CAudioSystem::FreeSound(CSound* sound)
{
    if (!sound)
        return;
    Detach(sound);
    if (sound->m_Source)
        alDeleteSources(1, &sound->m_Source);
    delete sound;
}

CSound* CAudioSystem::GetBestSound(const char* name)
{
    if (!m_Initialized || m_AudioDisabled || m_SoundsDisabled)
        return nullptr;
    CSoundResource* resource = GetSampleResource(name);
    if (!resource)
        return nullptr;

    CSound* best = nullptr;
    // Example: with A playing, B holding "hit" last used at frame 50 and C holding "jump" at frame
    // 20, a request for "boom" takes C. A request for "hit" takes B at once and keeps its buffer.
    for (CSound* sound : m_SamplePool)
    {
        if (sound->IsPlaying())
            continue;
        if (sound->m_Resource == resource)
        {
            best = sound;
            break;
        }
        // Prefer a free source, else the one whose sample was used longest ago.
        if (!best || !sound->m_Resource ||
            (best->m_Resource && sound->m_Resource->GetLastUsedFrame() < best->m_Resource->GetLastUsedFrame()))
            best = sound;
    }
    if (!best)
    {
        ALuint source = 0;
        // Clears any stale error so the check below reports only this generation.
        alGetError();
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR)
            return nullptr;
        // The new source stays in the pool until the destructor frees it.
        best = new CSound;
        best->m_Source = source;
        m_SamplePool.push_back(best);
    }
    best->m_PausedBySystem = false;
    // Rebinding detaches the old sample first, so the previous resource loses its reference before
    // the new one gains one.
    if (best->m_Resource != resource)
    {
        Detach(best);
        alSourcei(best->m_Source, AL_BUFFER, ALint(resource->GetBufferID()));
        best->m_Resource = resource;
        resource->IncRef(); // also marks it as used by audio
    }
    else
        best->Stop(); // back to the start
    // This stamp feeds the oldest-first choice above on later calls.
    resource->StampLastUsed();
    return best;
}

CSound* CAudioSystem::PlaySample(const char* name)
{
    return PlaySampleWithVol(name, 1.0f);
}

CSound* CAudioSystem::PlaySampleWithVol(const char* name, float volume)
{
    CSound* sound = GetBestSound(name);
    if (!sound)
        return nullptr;
    sound->MakeNonPositional();
    sound->SetLooping(false);
    // The gain is the sound-effects volume times the request, so 0.5 and 0.8 give 0.4.
    sound->SetGain(m_SoundFXsVolume * volume);
    sound->Play();
    return sound;
}

CSound* CAudioSystem::PlaySample3D(const char* name, const Vector3& position, float gain)
{
    return PlaySample3DWithRange(name, position, gain, 1.0f, FarAway);
}

CSound* CAudioSystem::PlaySample3DWithRange(const char* name, const Vector3& position, float gain,
                                            float referenceDistance, float maxDistance)
{
    CSound* sound = GetBestSound(name);
    if (!sound)
        return nullptr;
    sound->MakePositional(position, referenceDistance, maxDistance);
    sound->SetLooping(false);
    // Here the gain is used as given, without the sound-effects volume.
    sound->SetGain(gain);
    sound->Play();
    return sound;
}

CSound* CAudioSystem::CreateSound(const char* name)
{
    if (!m_Initialized || m_AudioDisabled || m_SoundsDisabled)
        return nullptr;
    CSoundResource* resource = GetSampleResource(name);
    if (!resource)
        return nullptr;
    ALuint source = 0;
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR)
        return nullptr;
    // Unlike a pool sound, this source belongs to one owner and is not played here; it stays in
    // m_Created until ReleaseSound.
    CSound* sound = new CSound;
    sound->m_Source = source;
    sound->MakeNonPositional();
    alSourcei(source, AL_BUFFER, ALint(resource->GetBufferID()));
    sound->m_Resource = resource;
    resource->IncRef();
    m_Created.push_back(sound);
    return sound;
}

void CAudioSystem::ReleaseSound(CSound* sound)
{
    if (!sound)
        return;
    auto found = std::find(m_Created.begin(), m_Created.end(), sound);
    if (found == m_Created.end())
        return; // not one of ours, or given back already
    m_Created.erase(found);
    // While the system is paused, a given-back sound is freed at once too; only a one-shot that is
    // still sounding goes to m_Released, for OnTick to free.
    ALint looping = AL_FALSE;
    alGetSourcei(sound->m_Source, AL_LOOPING, &looping);
    // A loop would never end by itself: it stops with its owner. A one-shot may finish.
    if (sound->IsStopped() || looping || m_Paused)
        FreeSound(sound);
    else
        m_Released.push_back(sound);
}

// ---------------------------------------------------------------------------------------------------
// Music

CMusicStream* CAudioSystem::GetMusicChannel(unsigned short channel)
{
    // Null when the device is missing or the channel is out of range; every music call goes
    // through here.
    return m_Initialized && channel < NumMusicChannels ? m_Music[channel].get() : nullptr;
}

void CAudioSystem::PlayMusic(const char* name, unsigned short channel)
{
    PlayTrack(name, channel, true);
}

void CAudioSystem::PlayTrack(const char* name, unsigned short channel, bool loop)
{
    if (!name)
        return;
    // Recorded before the checks below, so a track asked for while music is disabled still plays
    // when DisableMusic(false) comes.
    m_LastMusic = name;
    CMusicStream* stream = GetMusicChannel(channel);
    if (!stream || m_AudioDisabled || m_MusicDisabled)
        return;
    stream->SetGain(m_MusicVolume);
    if (stream->Open(name))
        stream->Play(loop);
}

void CAudioSystem::StopMusic(unsigned short channel)
{
    if (CMusicStream* stream = GetMusicChannel(channel))
        stream->Stop();
}

void CAudioSystem::SetMusicVolume(float volume)
{
    // Clamped to 0..1 and pushed to every channel at once, so 1.5 becomes 1.0.
    m_MusicVolume = std::clamp(volume, 0.0f, 1.0f);
    for (unsigned short i = 0; i < NumMusicChannels; ++i)
        if (CMusicStream* stream = GetMusicChannel(i))
            stream->SetGain(m_MusicVolume);
}

void CAudioSystem::SetSoundFXsVolume(float volume)
{
    // Only stored: it scales samples played after this call, and sounds already playing keep their
    // gain.
    m_SoundFXsVolume = std::clamp(volume, 0.0f, 1.0f);
}

// ---------------------------------------------------------------------------------------------------
// Switches

void CAudioSystem::StopPool()
{
    // Detach stops each pool source and drops its sample, so nothing in the pool keeps a resource
    // alive.
    for (CSound* sound : m_SamplePool)
        Detach(sound);
}

void CAudioSystem::StopAll()
{
    if (!m_Initialized)
        return;
    StopPool();
    // Given-back sounds still finishing would otherwise hold their buffers past the resources.
    for (CSound* sound : m_Released)
        FreeSound(sound);
    m_Released.clear();
    for (unsigned short i = 0; i < NumMusicChannels; ++i)
        StopMusic(i);
}

void CAudioSystem::DisableAudio(bool disable)
{
    // Re-enabling restarts nothing: sounds and music play again only when asked.
    if (disable)
        StopAll();
    m_AudioDisabled = disable;
}

void CAudioSystem::DisableSounds(bool disable)
{
    // The pool is stopped only on the change to disabled; sounds from CreateSound and those in
    // m_Released keep playing.
    if (disable && !m_SoundsDisabled && m_Initialized)
        StopPool();
    m_SoundsDisabled = disable;
}

void CAudioSystem::DisableMusic(bool disable)
{
    // Setting the same value does nothing, so enabling music that is already enabled never
    // restarts the track.
    if (disable == m_MusicDisabled)
        return;
    m_MusicDisabled = disable;
    // Re-enabling restarts the last track, looped on channel 0, whatever channel and loop setting
    // it first had.
    if (disable)
    {
        for (unsigned short i = 0; i < NumMusicChannels; ++i)
            StopMusic(i);
    }
    else if (!m_LastMusic.empty())
        PlayTrack(m_LastMusic.c_str(), 0, true);
}

void CAudioSystem::Pause()
{
    if (m_Paused)
        return;
    m_Paused = true;
    if (!m_Initialized)
        return;
    for (std::vector<CSound*>* list : {&m_SamplePool, &m_Created, &m_Released})
        for (CSound* sound : *list)
            if (sound->IsPlaying())
            {
                sound->Pause();
                // Marks only the sources paused here, so Resume leaves alone those that their
                // owners paused or stopped.
                sound->m_PausedBySystem = true;
            }
    for (auto& channel : m_Music)
        channel->Pause();
}

void CAudioSystem::Resume()
{
    if (!m_Paused)
        return;
    m_Paused = false;
    if (!m_Initialized)
        return;
    for (std::vector<CSound*>* list : {&m_SamplePool, &m_Created, &m_Released})
        for (CSound* sound : *list)
            if (sound->m_PausedBySystem)
            {
                sound->m_PausedBySystem = false;
                sound->Play();
            }
    for (auto& channel : m_Music)
        channel->Resume();
}

// ---------------------------------------------------------------------------------------------------
// Listener and housekeeping

void CAudioSystem::SetListenerPosition(const Vector3& position)
{
    m_ListenerPosition = position;
    if (m_Initialized)
        alListener3f(AL_POSITION, position.x, position.y, position.z);
}

void CAudioSystem::ForgetResource(CSoundResource* resource)
{
    if (!resource)
        return;
    // Unbinds the buffer across all three lists without the DecRef that Detach does, and clears
    // the system-pause mark so Resume never replays a source with no sample.
    for (std::vector<CSound*>* list : {&m_SamplePool, &m_Created, &m_Released})
        for (CSound* sound : *list)
            if (sound->m_Resource == resource)
            {
                sound->Stop();
                alSourcei(sound->m_Source, AL_BUFFER, 0);
                sound->m_Resource = nullptr;
                sound->m_PausedBySystem = false;
            }
}

void CAudioSystem::CleanUpSounds()
{
    // The resource manager listener calls this before unused resources are released: idle pool
    // sources drop their references so those samples can go, while system-paused ones are kept for
    // Resume.
    for (CSound* sound : m_SamplePool)
        if (sound->m_Resource && !sound->IsPlaying() && !sound->m_PausedBySystem)
            Detach(sound);
}

void CAudioSystem::OnTick(float)
{
    if (!m_Initialized)
        return;
    // Only while the game plays: an editing or loading world has no listener to follow.
    if (GGame && GGame->m_Playing && GWorld)
        if (CNode* camera = GWorld->GetDefaultCamera())
            if (CTransform* transform = camera->GetTransform())
            {
                // The listener follows the default camera's x and y, with z fixed at 0.
                const Vector3& position = transform->GetPosition();
                SetListenerPosition(Vector3(position.x, position.y, 0.0f));
            }
    // The index advances only when a sound is kept, because erase shifts the next sound into slot
    // i.
    for (size_t i = 0; i < m_Released.size();)
    {
        CSound* sound = m_Released[i];
        if (sound->IsStopped())
        {
            FreeSound(sound);
            m_Released.erase(m_Released.begin() + long(i));
        }
        else
            ++i;
    }
}

void CAudioSystem::RegisterLayeredSound(const std::string& name, unsigned char flag)
{
    // Any non-zero flag is stored as true.
    if (!name.empty())
        m_LayeredSounds[name] = flag != 0;
}
