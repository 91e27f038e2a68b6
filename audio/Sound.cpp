/*
 * Thin wrappers over one OpenAL source. When the sound has no source (name 0), each method does
 * nothing, reports stopped or returns zero gain. Play state is read from OpenAL on each call, not
 * cached.
 */
#include "audio/Sound.h"

#include <AL/al.h>

namespace
{
ALint SourceState(unsigned source)
{
    ALint state = AL_STOPPED;
    if (source)
        alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}
} // namespace

bool CSound::IsPlaying() const
{
    return SourceState(m_Source) == AL_PLAYING;
}

bool CSound::IsStopped() const
{
    const ALint state = SourceState(m_Source);
    // A source that was never played counts as stopped too; a paused one does not.
    return state == AL_STOPPED || state == AL_INITIAL;
}

void CSound::Play()
{
    if (m_Source)
        alSourcePlay(m_Source);
}

void CSound::Pause()
{
    if (m_Source)
        alSourcePause(m_Source);
}

void CSound::Stop()
{
    if (m_Source)
        alSourceStop(m_Source);
}

void CSound::SetLooping(bool loop)
{
    if (m_Source)
        alSourcei(m_Source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void CSound::SetGain(float gain)
{
    if (m_Source)
        alSourcef(m_Source, AL_GAIN, gain);
}

float CSound::GetGain() const
{
    ALfloat gain = 0.0f;
    if (m_Source)
        alGetSourcef(m_Source, AL_GAIN, &gain);
    return gain;
}

void CSound::MakeNonPositional()
{
    if (!m_Source)
        return;
    // Relative at the origin, the sound sits on the listener and does not move as the listener
    // moves.
    alSourcei(m_Source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(m_Source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(m_Source, AL_REFERENCE_DISTANCE, 1.0f);
    // The largest float, so no maximum distance clamps the attenuation.
    alSourcef(m_Source, AL_MAX_DISTANCE, 3.4028235e38f);
}

void CSound::MakePositional(const Vector3& position, float referenceDistance, float maxDistance)
{
    if (!m_Source)
        return;
    // World coordinates: attenuation follows referenceDistance and maxDistance from the listener.
    alSourcei(m_Source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSource3f(m_Source, AL_POSITION, position.x, position.y, position.z);
    alSourcef(m_Source, AL_REFERENCE_DISTANCE, referenceDistance);
    alSourcef(m_Source, AL_MAX_DISTANCE, maxDistance);
}

void CSound::SetPosition(const Vector3& position)
{
    // The relative flag is left as it is, so on a non-positional sound this position is taken
    // relative to the listener.
    if (m_Source)
        alSource3f(m_Source, AL_POSITION, position.x, position.y, position.z);
}
