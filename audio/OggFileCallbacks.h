#pragma once
// libvorbisfile's I/O callbacks over one of our streams (IFile). The datasource is the IFile itself;
// it stays owned by the caller. Used by whoever holds the stream at the time (one thread).
#include <vorbis/vorbisfile.h>

namespace OggFile
{
// Read, seek (from start, current and end, clamped to the stream) and tell.
ov_callbacks SeekableCallbacks();
// Read only: the decoder then reads the stream once from the start.
ov_callbacks ReadOnlyCallbacks();
// The decoder's error code as a short text.
const char* ErrorText(long code);
} // namespace OggFile
