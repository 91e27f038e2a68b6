/*
 * Shared loading support for the WAV and Ogg sound resources. ReadWholeFile gives a parser the raw
 * bytes, and CreateBuffer turns decoded PCM into one OpenAL buffer, taking over the malloc'ed
 * block. Whether that block is kept or freed depends on s_BufferDataStatic, the alBufferDataStatic
 * entry point that ResolveStaticUpload looks up on the current device. While that pointer is set,
 * OpenAL reads the samples in place, so m_KeptData must live until OnRelease has deleted the
 * buffer. The pointer is atomic because UploadPCM is also reached from music streaming threads.
 */
#include "audio/SoundResource.h"

#include "audio/AudioSystem.h"
#include "core/Check.h"
#include "files/File.h"
#include "files/FileManager.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <cstdlib>
#include <memory>

VESK_IMPLEMENT_CLASS(CSoundResource, CClass::CF_Abstract)

namespace
{
using BufferDataStaticFn = void(AL_APIENTRY*)(ALuint, ALenum, const ALvoid*, ALsizei, ALsizei);
std::atomic<BufferDataStaticFn> s_BufferDataStatic{nullptr};

// Sounds are short; anything bigger is not one of ours.
constexpr size_t MaxSoundFileSize = size_t(64) << 20;
} // namespace

CSoundResource::CSoundResource() = default;

void CSoundResource::InitClass(CPropertyBuilder&) {}

void CSoundResource::OnRelease()
{
    // Sources still holding the buffer would keep it alive in OpenAL and point at a dead resource.
    if (GAudio)
        GAudio->ForgetResource(this);
    // The buffer is deleted before the kept samples are freed, because after a static upload
    // OpenAL reads them until that point.
    if (m_Buffer && alIsBuffer(m_Buffer))
        alDeleteBuffers(1, &m_Buffer);
    m_Buffer = 0;
    std::free(m_KeptData);
    m_KeptData = nullptr;
    CResource::OnRelease();
}

void CSoundResource::ResolveStaticUpload()
{
    BufferDataStaticFn function = nullptr;
    if (ALCcontext* context = alcGetCurrentContext())
        if (ALCdevice* device = alcGetContextsDevice(context))
            function = reinterpret_cast<BufferDataStaticFn>(alcGetProcAddress(device, "alBufferDataStatic"));
    // The message appears only when the pointer goes from null to found. The store below runs in
    // every case, so a call with no context clears the pointer.
    if (function && !s_BufferDataStatic.load())
        VeskLog(LOG_General, "OpenAL - alBufferDataStatic extension is present!");
    s_BufferDataStatic.store(function);
}

bool CSoundResource::UploadPCM(unsigned buffer, int format, const void* data, int size, int rate)
{
    if (BufferDataStaticFn function = s_BufferDataStatic.load())
    {
        function(buffer, format, data, size, rate);
        return true;
    }
    alBufferData(buffer, format, data, size, rate);
    return false;
}

bool CSoundResource::CreateBuffer(int format, int rate, void* data, size_t size)
{
    // This clears any pending error, so the checks below see only this function's calls.
    alGetError();
    alGenBuffers(1, &m_Buffer);
    if (alGetError() != AL_NO_ERROR)
    {
        m_Buffer = 0;
        std::free(data);
        VeskLog(LOG_General, "Sound '%s': no OpenAL buffer", m_LoadKey.c_str());
        return false;
    }
    const bool kept = UploadPCM(m_Buffer, format, data, int(size), rate);
    if (alGetError() != AL_NO_ERROR)
    {
        // On a failed upload the buffer name is deleted too, so m_Buffer is either 0 or a filled
        // buffer.
        alDeleteBuffers(1, &m_Buffer);
        m_Buffer = 0;
        std::free(data);
        VeskLog(LOG_General, "Sound '%s': OpenAL refused the sample data", m_LoadKey.c_str());
        return false;
    }
    if (kept)
        m_KeptData = data;
    else
        std::free(data);
    m_Format = format;
    m_SampleRate = rate;
    return true;
}

unsigned char* CSoundResource::ReadWholeFile(const std::string& path, size_t& size)
{
    size = 0;
    std::unique_ptr<IFile> file(GFileManager && !path.empty() ? GFileManager->CreateFileReader(path) : nullptr);
    VESK_CHECK_V(file, nullptr, "Sound file '%s' cannot be opened", path.c_str());
    const size_t length = file->GetSize();
    VESK_CHECK_V(length <= MaxSoundFileSize, nullptr, "Sound file '%s' is too big (%zu bytes)", path.c_str(), length);
    // A zero-byte file still gets a one-byte block, so the caller receives a pointer with size 0
    // and leaves the rejection to its parser.
    unsigned char* bytes = static_cast<unsigned char*>(std::malloc(length ? length : 1));
    VESK_CHECK_V(bytes, nullptr, "Sound file '%s': out of memory", path.c_str());
    // The 64 MiB cap keeps length within the unsigned that Serialize takes.
    if (length && file->Serialize(bytes, unsigned(length)) != length)
    {
        std::free(bytes);
        VeskLog(LOG_General, "Sound file '%s' cannot be read", path.c_str());
        return nullptr;
    }
    size = length;
    return bytes;
}
