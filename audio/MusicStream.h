#pragma once
#include "core/Mutex.h"
#include "core/Thread.h"

#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class IFile;

// One music channel: an Ogg Vorbis track ("music/<name>.ogg") decoded by its own thread
// ("streamThread") into a ring of four OpenAL buffers while it plays.
//
// Thread rule: every operation is called from the main thread; the thread only services the ring. The
// stream's mutex is held by both sides for every state change, every OpenAL call on the stream's
// source and buffers and every decoder call, and guards every field below it.
//
// States: closed -Open-> opened -Play-> start requested -thread-> playing -Pause-> paused -Play->
// playing; playing or paused -Stop-> stopped (decoder rewound; open again to replay); any -Close-> closed.
// A track that is not looped plays out its queued buffers and then stops by itself.
//
// Damaged data: each decoding error is logged and decoding goes on, but a track gives up (ends as if
// its data had run out) after MaxConsecutiveErrors errors without a decoded byte in between or
// MaxTrackErrors errors in all; a looped track whose data end right after a rewind ends too, so a
// broken file can neither flood the log nor keep the thread spinning.
class CMusicStream : public CThread
{
public:
    enum EState
    {
        MS_Closed = 0,
        MS_Opened = 1,
        MS_StartRequested = 2,
        MS_Playing = 3,
        MS_Stopped = 4,
        MS_Paused = 5,
    };
    static constexpr int NumBuffers = 4;
    static constexpr int DecodeBufferSize = 32768;
    static constexpr int MaxConsecutiveErrors = 8;
    static constexpr int MaxTrackErrors = 32;

    CMusicStream();
    ~CMusicStream() override;

    // Closes the current track and opens "music/<name>.ogg"; false (channel closed) when the file is
    // missing or the decoder refuses it (logged). Starts the thread on first use.
    bool Open(const std::string& name);
    // Opened: start playing (the thread fills the ring); paused: go on where it was.
    void Play(bool loop);
    void Stop();
    // Playing (or about to start): pause, keeping the position.
    void Pause();
    // Paused: play again. Other states are left alone.
    void Resume();
    // Only while a track is open.
    void SetGain(float gain);
    void Close();

    int GetState();
    std::string GetTrackName();
    double GetDuration();
    float GetGain();
    // The channel's OpenAL source; 0 while closed.
    unsigned GetSource();
    // Decoding errors of the current track.
    int GetDecodeErrors();
    // CPU seconds the streaming thread has used so far (0 where the platform cannot tell).
    double GetThreadCpuSeconds() const { return m_ThreadCpuSeconds.load(std::memory_order_relaxed); }

protected:
    void Body() override;

private:
    // --- All with m_Lock held ---
    // Decodes into decode buffer `index` and uploads it to OpenAL buffer `index`; false when there was
    // nothing left to decode.
    bool FillBuffer(int index);
    // Fills and queues the ring; plays it unless `paused`.
    void StartLocked(bool paused);
    // The thread's work while playing; true when a buffer was refilled.
    bool ServiceLocked();
    void StopLocked();
    void CloseLocked();
    void Rewind();
    int BufferIndex(unsigned buffer) const;

    CMutex m_Lock;
    std::string m_TrackName;
    int m_State = MS_Closed;
    IFile* m_File = nullptr;
    OggVorbis_File m_Decoder{};
    int m_Format = 0;
    int m_SampleRate = 0;
    bool m_Loop = false;
    double m_Duration = 0.0;
    unsigned m_Source = 0;
    unsigned m_Buffers[NumBuffers] = {};
    // Four blocks, allocated with the first track and reused; uint32_t keeps them 4-byte aligned.
    std::unique_ptr<uint32_t[]> m_DecodeBuffers[NumBuffers];
    bool m_EndOfData = false;
    size_t m_BytesSinceRewind = 0;
    int m_DecodeErrors = 0;
    int m_ConsecutiveErrors = 0;
    float m_Gain = 1.0f;

    std::atomic<double> m_ThreadCpuSeconds{0.0};
};
