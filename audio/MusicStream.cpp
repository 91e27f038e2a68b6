/*
 * Streams one Ogg Vorbis track per channel. Open sets up the decoder, an OpenAL source and four
 * buffers, and starts the thread. Play only requests a start; the thread's Body then fills and
 * queues the ring (StartLocked) and, while playing, refills each buffer the source has finished
 * (ServiceLocked). Main-thread calls and the thread share every field through m_Lock, so each
 * public method takes the lock and calls a Locked helper that expects it held. FillBuffer decides
 * looping, end of data and the error limits.
 */
#include "audio/MusicStream.h"

#include "audio/OggFileCallbacks.h"
#include "audio/SoundResource.h"
#include "core/Check.h"
#include "files/File.h"
#include "files/FileManager.h"

#include <AL/al.h>

#include <ctime>

namespace
{
// Sleep between passes when nothing was refilled. At 44100 Hz stereo, one 32768-byte block is 8192
// frames (about 186 ms), so it is polled many times before it runs out.
constexpr int PollMilliseconds = 4;

// CPU time of the calling thread in seconds. Returns 0 where the clock is not defined at compile
// time or the call fails.
double ThreadCpuSeconds()
{
#if defined(CLOCK_THREAD_CPUTIME_ID)
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) == 0)
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
#endif
    return 0.0;
}
} // namespace

// Open starts the thread when it is not yet running.
CMusicStream::CMusicStream() : CThread("streamThread", true) {}

CMusicStream::~CMusicStream()
{
    // The body must be gone before the fields it uses.
    terminate();
    // With the thread ended, Close frees the source, buffers, decoder and file with nothing left
    // servicing them.
    Close();
}

// ---------------------------------------------------------------------------------------------------
// Main-thread operations

bool CMusicStream::Open(const std::string& name)
{
    // Frees any previous track, so a channel holds at most one. Close takes the lock itself, so it
    // runs before the lock below.
    Close();
    // Without a file manager the path stays empty, and the check below logs and returns false.
    const std::string path = GFileManager ? GFileManager->GetDataFilePath("music/%s.ogg", name.c_str()) : std::string();
    IFile* file = path.empty() ? nullptr : GFileManager->CreateFileReader(path);
    VESK_CHECK_V(file, false, "Music '%s' cannot be opened", path.c_str());

    CMutexLock lock(m_Lock);
    // The file is the decoder's datasource. There is no close callback, so each failure path below
    // and CloseLocked delete it themselves.
    if (ov_open_callbacks(file, &m_Decoder, nullptr, 0, OggFile::SeekableCallbacks()) < 0)
    {
        VeskLog(LOG_General, "Cannot open vorbis file");
        delete file;
        return false;
    }
    // info stays null on any of the three failures, which routes them all to the single release
    // below.
    vorbis_info* info = nullptr;
    if (ov_streams(&m_Decoder) != 1)
        VeskLog(LOG_General, "File has more than one stream");
    else if (!(info = ov_info(&m_Decoder, -1)))
        VeskLog(LOG_General, "No bitstream info found");
    else if (info->channels < 1 || info->channels > 2 || info->rate <= 0)
    {
        VeskLog(LOG_General, "Music '%s' has %d channels at %ld Hz (mono or stereo only)", name.c_str(),
                info->channels, info->rate);
        info = nullptr;
    }
    if (!info)
    {
        ov_clear(&m_Decoder);
        delete file;
        return false;
    }

    m_File = file;
    m_TrackName = name;
    // Only mono and stereo reach here, so the format is always 16-bit, matching the 2-byte words
    // FillBuffer asks ov_read for.
    m_Format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    m_SampleRate = int(info->rate);
    m_Duration = ov_time_total(&m_Decoder, -1);
    // Play sets looping. The counters start over, so the error limits count per track.
    m_Loop = false;
    m_EndOfData = false;
    m_BytesSinceRewind = 0;
    m_DecodeErrors = 0;
    m_ConsecutiveErrors = 0;
    // Allocated once per stream and kept across tracks; 32768 bytes is 8192 uint32_t.
    for (auto& block : m_DecodeBuffers)
        if (!block)
            block = std::make_unique<uint32_t[]>(DecodeBufferSize / sizeof(uint32_t));

    // Clears any earlier error so the check below sees only errors from these two calls.
    alGetError();
    alGenBuffers(NumBuffers, m_Buffers);
    alGenSources(1, &m_Source);
    if (alGetError() != AL_NO_ERROR)
    {
        VeskLog(LOG_General, "Music '%s': no OpenAL source or buffers", name.c_str());
        m_State = MS_Opened; // so that closing releases what was made
        CloseLocked();
        return false;
    }
    alSource3f(m_Source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(m_Source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alSource3f(m_Source, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
    // A rolloff of 0 turns distance attenuation off, so the listener's distance from the origin
    // does not change the music's loudness.
    alSourcef(m_Source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcei(m_Source, AL_SOURCE_RELATIVE, AL_FALSE);
    // The gain last given to SetGain carries into each new track.
    alSourcef(m_Source, AL_GAIN, m_Gain);

    // The thread keeps running across tracks and only polls while the state is opened, stopped or
    // closed.
    if (!running())
        run();
    m_State = MS_Opened;
    return true;
}

void CMusicStream::Play(bool loop)
{
    CMutexLock lock(m_Lock);
    if (m_State == MS_Opened)
    {
        // Looping is fixed when the start is requested; Play on a playing track changes nothing.
        m_Loop = loop;
        // The thread starts it within one pass. Play from stopped or closed does nothing, so a
        // stopped track must be opened again.
        m_State = MS_StartRequested;
    }
    else if (m_State == MS_Paused)
    {
        // Goes on from the paused position; the loop argument is ignored here.
        alSourcePlay(m_Source);
        m_State = MS_Playing;
    }
}

void CMusicStream::Stop()
{
    CMutexLock lock(m_Lock);
    StopLocked();
}

void CMusicStream::Pause()
{
    CMutexLock lock(m_Lock);
    if (m_State == MS_Playing)
    {
        alSourcePause(m_Source);
        m_State = MS_Paused;
    }
    else if (m_State == MS_StartRequested)
    {
        // Paused before the thread got to it: the ring is filled but not played.
        StartLocked(true);
        // StartLocked leaves the state stopped when nothing could be decoded. Only a filled ring
        // becomes paused for Resume to play.
        if (m_State == MS_Playing)
            m_State = MS_Paused;
    }
}

void CMusicStream::Resume()
{
    CMutexLock lock(m_Lock);
    if (m_State == MS_Paused)
    {
        alSourcePlay(m_Source);
        m_State = MS_Playing;
    }
}

void CMusicStream::SetGain(float gain)
{
    CMutexLock lock(m_Lock);
    // Kept for the next track too: the music volume holds whichever track plays.
    m_Gain = gain;
    // While closed there is no source; the gain is only stored, and the next Open applies it.
    if (m_State != MS_Closed)
        alSourcef(m_Source, AL_GAIN, gain);
}

void CMusicStream::Close()
{
    CMutexLock lock(m_Lock);
    CloseLocked();
}

int CMusicStream::GetState()
{
    CMutexLock lock(m_Lock);
    return m_State;
}

std::string CMusicStream::GetTrackName()
{
    CMutexLock lock(m_Lock);
    return m_TrackName;
}

double CMusicStream::GetDuration()
{
    CMutexLock lock(m_Lock);
    return m_Duration;
}

float CMusicStream::GetGain()
{
    CMutexLock lock(m_Lock);
    return m_Gain;
}

unsigned CMusicStream::GetSource()
{
    CMutexLock lock(m_Lock);
    return m_Source;
}

int CMusicStream::GetDecodeErrors()
{
    CMutexLock lock(m_Lock);
    return m_DecodeErrors;
}

// ---------------------------------------------------------------------------------------------------
// Locked helpers

void CMusicStream::StopLocked()
{
    // Returns early, so a closed channel's source name 0 and cleared decoder are not used.
    if (m_State == MS_Closed || m_State == MS_Stopped)
        return;
    alSourceStop(m_Source);
    // A stopped source has processed all it holds; detaching unqueues the lot.
    alSourcei(m_Source, AL_BUFFER, 0);
    // The next fill reads from time 0.
    Rewind();
    m_State = MS_Stopped;
}

void CMusicStream::CloseLocked()
{
    if (m_State == MS_Closed)
        return;
    // Stopping detaches the buffers from the source before both are deleted.
    StopLocked();
    alDeleteSources(1, &m_Source);
    alDeleteBuffers(NumBuffers, m_Buffers);
    m_Source = 0;
    for (unsigned& buffer : m_Buffers)
        buffer = 0;
    // The decoder is cleared before its datasource file is deleted below.
    ov_clear(&m_Decoder);
    m_State = MS_Closed;
    delete m_File;
    m_File = nullptr;
    m_TrackName.clear();
}

void CMusicStream::Rewind()
{
    // A failed seek marks the data as ended, so no more is decoded from an unknown position.
    m_EndOfData = ov_time_seek(&m_Decoder, 0.0) != 0;
    // Starting from zero lets FillBuffer tell a loop that has just wrapped from one that produced
    // data since.
    m_BytesSinceRewind = 0;
}

// Maps an OpenAL buffer name back to its slot, so it is refilled from its own decode block.
// Returns -1 for a name not in the ring, which FillBuffer refuses.
int CMusicStream::BufferIndex(unsigned buffer) const
{
    for (int i = 0; i < NumBuffers; ++i)
        if (m_Buffers[i] == buffer)
            return i;
    return -1;
}

bool CMusicStream::FillBuffer(int index)
{
    if (index < 0 || m_EndOfData)
        return false;
    char* block = reinterpret_cast<char*>(m_DecodeBuffers[index].get());
    int size = 0;
    int section = 0;
    while (size < DecodeBufferSize)
    {
        // Little-endian, signed 16-bit samples. ov_read may return less than asked, so the loop
        // runs until the block is full, the data end or the errors give up.
        const long got = ov_read(&m_Decoder, block + size, DecodeBufferSize - size, 0, 2, 1, &section);
        if (got > 0)
        {
            size += int(got);
            m_BytesSinceRewind += size_t(got);
            m_ConsecutiveErrors = 0;
            continue;
        }
        if (got == 0)
        {
            // A looped track goes on from its start in the same buffer, so the seam has no gap. Data
            // that end right after a rewind would loop on nothing forever.
            if (m_Loop && m_BytesSinceRewind > 0)
            {
                // The same pass goes on reading from the start. For example, a 5000-byte tail is
                // followed by 27768 bytes from the beginning.
                Rewind();
                if (!m_EndOfData)
                    continue;
            }
            // Reached when not looping, on an empty loop or after a failed rewind. The block keeps
            // what it has, and no later fill decodes.
            m_EndOfData = true;
            break;
        }
        // A negative result is a decoder error. The next ov_read tries again, and any decoded byte
        // resets the consecutive count.
        ++m_DecodeErrors;
        ++m_ConsecutiveErrors;
        VeskLog(LOG_General, "error while streaming data from audio file: %s (%s)", m_TrackName.c_str(),
                OggFile::ErrorText(got));
        // With limits of 8 and 32, eight errors in a row or 32 across the track end it.
        if (m_ConsecutiveErrors >= MaxConsecutiveErrors || m_DecodeErrors >= MaxTrackErrors)
        {
            VeskLog(LOG_General, "Music '%s': giving up after %d decoding errors", m_TrackName.c_str(), m_DecodeErrors);
            m_EndOfData = true;
            break;
        }
    }
    // An empty block is not uploaded, so the caller does not queue it.
    if (size == 0)
        return false;
    CSoundResource::UploadPCM(m_Buffers[index], m_Format, block, size, m_SampleRate);
    return true;
}

void CMusicStream::StartLocked(bool paused)
{
    int queued = 0;
    for (int i = 0; i < NumBuffers; ++i)
    {
        // Stops at the first buffer that gets no data. A 40000-byte track queues two (32768 +
        // 7232).
        if (!FillBuffer(i))
            break;
        alSourceQueueBuffers(m_Source, 1, &m_Buffers[i]);
        ++queued;
    }
    if (queued == 0)
    {
        // Nothing to play at all (an empty or hopelessly damaged track).
        m_State = MS_Stopped;
        Rewind();
        return;
    }
    // When paused, the buffers are queued but the source is not played. The state is set to
    // playing either way, and Pause turns it into paused.
    if (!paused)
        alSourcePlay(m_Source);
    m_State = MS_Playing;
}

bool CMusicStream::ServiceLocked()
{
    bool refilled = false;
    ALint processed = 0;
    // Each processed buffer is unqueued, refilled in its slot and queued again at the back. A
    // buffer that gets no data stays off the queue.
    alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed)
    {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_Source, 1, &buffer);
        if (FillBuffer(BufferIndex(buffer)))
        {
            alSourceQueueBuffers(m_Source, 1, &buffer);
            refilled = true;
        }
    }
    ALint state = AL_STOPPED;
    alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING)
    {
        // After the data end nothing is re-queued, so the queue empties and a later pass stops and
        // rewinds the channel.
        ALint queued = 0;
        alGetSourcei(m_Source, AL_BUFFERS_QUEUED, &queued);
        if (queued > 0)
            alSourcePlay(m_Source); // the ring ran dry for a moment; go on
        else
            StopLocked(); // played out
    }
    // True makes Body skip its sleep, so a ring that fell behind catches up in back-to-back
    // passes.
    return refilled;
}

// ---------------------------------------------------------------------------------------------------
// The thread

void CMusicStream::Body()
{
    // The loop ends at the first check after terminate(). The lock is held only for the decode and
    // OpenAL work of one pass.
    while (!terminated())
    {
        bool refilled = false;
        {
            CMutexLock lock(m_Lock);
            // Only the thread turns a start request into playing, except Pause, which does it
            // itself.
            if (m_State == MS_StartRequested)
                StartLocked(false);
            else if (m_State == MS_Playing)
                refilled = ServiceLocked();
        }
        // Stored outside the lock with relaxed ordering; readers only need a recent value.
        m_ThreadCpuSeconds.store(ThreadCpuSeconds(), std::memory_order_relaxed);
        if (!refilled)
            msleep(PollMilliseconds);
    }
}
