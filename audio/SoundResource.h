#pragma once
#include "resources/Resource.h"

#include <cstddef>

// A short sound decoded completely into one OpenAL buffer at load time (WAV or Ogg Vorbis). Loads
// nothing while the audio system has no device. Owned by the resource manager; main thread only
// (UploadPCM also serves the music streaming threads).
class CSoundResource : public CResource
{
    VESK_DECLARE_CLASS(CSoundResource, CResource)
public:
    CSoundResource();
    void InitClass(CPropertyBuilder& builder);

    // Deletes the buffer and any sample data OpenAL was still referencing.
    void OnRelease() override;
    // A scene-wide release must not pull a buffer out from under a playing source.
    bool IsKeptWhileReferenced() const override { return true; }
    virtual bool Load() override = 0;

    unsigned GetBufferID() const { return m_Buffer; }
    int GetFormat() const { return m_Format; }
    int GetSampleRate() const { return m_SampleRate; }

    // Fills `buffer` with PCM. When the device offers alBufferDataStatic, OpenAL keeps referencing
    // `data` and the result is true (the caller must keep it alive); otherwise the data are copied and
    // the result is false. Any thread holding the OpenAL objects it touches.
    static bool UploadPCM(unsigned buffer, int format, const void* data, int size, int rate);
    // Looks the extension up on the current context's device; the audio system calls it once it has a
    // context, and with no context to forget it.
    static void ResolveStaticUpload();

protected:
    // Generates the buffer and uploads `data` (malloc'ed; taken over: kept or freed). False on an
    // OpenAL error.
    bool CreateBuffer(int format, int rate, void* data, size_t size);
    // The file's bytes, whole; null (and logged) when it cannot be opened or read.
    static unsigned char* ReadWholeFile(const std::string& path, size_t& size);

    int m_Format = 0;
    int m_SampleRate = 0;
    unsigned m_Buffer = 0;
    void* m_KeptData = nullptr;
};
