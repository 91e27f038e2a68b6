/*
 * Decodes an Ogg Vorbis file whole into 16-bit PCM and hands it to CreateBuffer. The file is read
 * through ov_open_callbacks with read-only callbacks on an IFile, and only mono and stereo are
 * accepted. Each ov_read chunk lands in a 16 KiB stack buffer and is appended to a heap block that
 * grows by doubling, capped at 64 MiB. Every failure path frees the block and clears the decoder.
 */
#include "audio/SoundResourceOGG.h"

#include "audio/AudioSystem.h"
#include "audio/OggFileCallbacks.h"
#include "core/Check.h"
#include "files/File.h"
#include "files/FileManager.h"

#include <AL/al.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

VESK_IMPLEMENT_CLASS(CSoundResourceOGG, 0)

namespace
{
constexpr size_t ScratchSize = 16384;
// A sound resource is a short effect; decoding stops being plausible long before this.
constexpr size_t MaxDecodedSize = size_t(64) << 20;
} // namespace

bool CSoundResourceOGG::Load()
{
    if (!GAudio || !GAudio->IsInitialized() || !GFileManager)
        return false;
    const std::string path = GFileManager->GetDataFilePath("sounds/%s.ogg", m_LoadKey.c_str());
    std::unique_ptr<IFile> file(path.empty() ? nullptr : GFileManager->CreateFileReader(path));
    VESK_CHECK_V(file, false, "Sound file '%s' cannot be opened", path.c_str());

    OggVorbis_File decoder;
    // The IFile is the decoder's data source, so it must outlive every ov_read; it is declared
    // first and closes only when Load returns.
    if (ov_open_callbacks(file.get(), &decoder, nullptr, 0, OggFile::ReadOnlyCallbacks()) < 0)
    {
        VeskLog(LOG_General, "SoundOGG: wrong file signature");
        return false;
    }
    vorbis_info* info = ov_info(&decoder, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0)
    {
        ov_clear(&decoder);
        VeskLog(LOG_General, "SoundOGG: '%s' has %d channels at %ld Hz (mono or stereo only)", m_LoadKey.c_str(),
                info ? info->channels : 0, info ? info->rate : 0L);
        return false;
    }
    // The ov_read call below always asks for 16-bit samples, so only 16-bit OpenAL formats apply.
    const int format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    const int rate = int(info->rate);

    char scratch[ScratchSize];
    unsigned char* data = nullptr;
    size_t size = 0, capacity = 0;
    int section = 0;
    for (;;)
    {
        // The arguments request little-endian (0), 2-byte (2), signed (1) samples. ov_read returns
        // 0 at the end of the stream and a negative value on error.
        const long got = ov_read(&decoder, scratch, int(sizeof scratch), 0, 2, 1, &section);
        if (got == 0)
            break;
        // The cap is checked before growing, so the block never exceeds it.
        if (got < 0 || size + size_t(got) > MaxDecodedSize)
        {
            std::free(data);
            ov_clear(&decoder);
            VeskLog(LOG_General, "SoundOGG: error reading OGG file");
            return false;
        }
        if (size + size_t(got) > capacity)
        {
            // Example: with capacity 0, a first chunk of 4096 bytes gives capacity 4096; a second
            // chunk doubles it to 8192.
            capacity = std::max(capacity * 2, size + size_t(got));
            unsigned char* grown = static_cast<unsigned char*>(std::realloc(data, capacity));
            if (!grown)
            {
                std::free(data);
                ov_clear(&decoder);
                VeskLog(LOG_General, "SoundOGG: '%s': out of memory", m_LoadKey.c_str());
                return false;
            }
            data = grown;
        }
        std::memcpy(data + size, scratch, size_t(got));
        size += size_t(got);
    }
    ov_clear(&decoder);
    // An empty stream counts as an error rather than a silent buffer.
    if (size == 0)
    {
        std::free(data);
        VeskLog(LOG_General, "SoundOGG: error reading OGG file");
        return false;
    }
    // CreateBuffer takes over data whether it succeeds or fails, so nothing is freed here.
    if (!CreateBuffer(format, rate, data, size))
        return false;
    m_Loaded = 1;
    return true;
}
