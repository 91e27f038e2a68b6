/*
 * Adapts IFile to libvorbisfile's read, seek and tell callbacks, passing the IFile itself as the
 * datasource. Neither callback set closes the file, so its owner deletes it after clearing the
 * decoder.
 */
#include "audio/OggFileCallbacks.h"

#include "files/File.h"

#include <cstdio>

namespace
{
size_t Read(void* data, size_t size, size_t count, void* source)
{
    IFile* file = static_cast<IFile*>(source);
    if (!file || size == 0)
        return 0;
    const unsigned offset = file->GetOffset();
    const unsigned total = file->GetSize();
    const size_t remaining = offset < total ? total - offset : 0;
    size_t items = count;
    // Reads whole items only, clamped to what remains. With 10 bytes left and size 4, it reads 2
    // items (8 bytes).
    if (items > remaining / size)
        items = remaining / size;
    if (items == 0)
        return 0;
    // Converts the byte count Serialize returns back to items; a trailing partial item is dropped.
    return file->Serialize(data, unsigned(items * size)) / size;
}

int Seek(void* source, ogg_int64_t offset, int whence)
{
    IFile* file = static_cast<IFile*>(source);
    if (!file)
        return -1;
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = file->GetOffset();
    else if (whence == SEEK_END)
        base = file->GetSize();
    else if (whence != SEEK_SET)
        return -1;
    // Seeking before the start or past the end returns -1 and leaves the position alone; the end
    // itself is allowed.
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > ogg_int64_t(file->GetSize()))
        return -1;
    file->SetPointer(unsigned(target));
    return 0;
}

long Tell(void* source)
{
    IFile* file = static_cast<IFile*>(source);
    return file ? long(file->GetOffset()) : -1;
}
} // namespace

namespace OggFile
{
ov_callbacks SeekableCallbacks()
{
    ov_callbacks callbacks{};
    callbacks.read_func = &Read;
    callbacks.seek_func = &Seek;
    callbacks.close_func = nullptr;
    callbacks.tell_func = &Tell;
    return callbacks;
}

ov_callbacks ReadOnlyCallbacks()
{
    // With null seek and tell, the decoder treats the stream as unseekable.
    ov_callbacks callbacks{};
    callbacks.read_func = &Read;
    return callbacks;
}

const char* ErrorText(long code)
{
    switch (code)
    {
    case OV_HOLE: return "interruption in the data";
    case OV_EREAD: return "read error";
    case OV_EFAULT: return "decoder fault";
    case OV_EIMPL: return "feature not implemented";
    case OV_EINVAL: return "invalid argument";
    case OV_ENOTVORBIS: return "not Vorbis data";
    case OV_EBADHEADER: return "bad header";
    case OV_EVERSION: return "version mismatch";
    case OV_EBADLINK: return "bad link";
    case OV_ENOSEEK: return "stream not seekable";
    // Unlisted codes, positive ones included, give this text.
    default: return "unknown error";
    }
}
} // namespace OggFile
