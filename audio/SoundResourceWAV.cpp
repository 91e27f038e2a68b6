/*
 * Reads a whole WAV file, validates it with ParseWav, slides the samples to the start of the same
 * allocation and hands that block to CreateBuffer, so no second copy of the samples is made.
 */
#include "audio/SoundResourceWAV.h"

#include "audio/AudioSystem.h"
#include "audio/WavFormat.h"
#include "core/Check.h"
#include "files/FileManager.h"

#include <AL/al.h>

#include <cstdlib>
#include <cstring>

VESK_IMPLEMENT_CLASS(CSoundResourceWAV, 0)

bool CSoundResourceWAV::Load()
{
    if (!GAudio || !GAudio->IsInitialized() || !GFileManager)
        return false;
    size_t size = 0;
    unsigned char* bytes = ReadWholeFile(GFileManager->GetDataFilePath("sounds/%s", m_LoadKey.c_str()), size);
    if (!bytes)
        return false;

    SWavInfo info;
    const char* reason = "";
    // The reason string is printed only on failure.
    if (!ParseWav(bytes, size, info, reason))
    {
        std::free(bytes);
        VeskLog(LOG_General, "SoundWAV: '%s': %s", m_LoadKey.c_str(), reason);
        VeskLog(LOG_General, "SoundWAV: incorrect WAV format");
        return false;
    }
    // The samples move to the front of the block, which then goes to OpenAL.
    std::memmove(bytes, bytes + info.dataOffset, info.dataSize);
    const int format = info.channels == 1 ? (info.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16)
                                          : (info.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16);
    // The block keeps its file-sized allocation; only its first dataSize bytes are uploaded.
    if (!CreateBuffer(format, int(info.sampleRate), bytes, info.dataSize))
        return false;
    m_Loaded = 1;
    return true;
}
