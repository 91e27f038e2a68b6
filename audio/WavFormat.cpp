/*
 * Validates a canonical PCM WAV held in memory and reports where its samples lie. Checks follow
 * the file's layout in order. Each check compares a declared size with the bytes that remain,
 * subtracting from the remaining size rather than adding to an offset, so no sum can wrap.
 */
#include "audio/WavFormat.h"

#include <cstdint>
#include <cstring>

namespace
{
uint32_t Read32(const unsigned char* p)
{
    // Bytes are assembled little-endian whatever the host's byte order.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Read16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// The fixed reads below go up to byte 35, so once size is at least 36 none of them can run past
// the end.
constexpr size_t HeaderSize = 36; // RIFF header, form type, "fmt " header and its 16 fixed bytes
} // namespace

bool ParseWav(const unsigned char* bytes, size_t size, SWavInfo& out, const char*& reason)
{
    out = SWavInfo();
    if (!bytes || size < HeaderSize)
        return reason = "shorter than a WAV header", false;
    if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return reason = "no RIFF/WAVE signature", false;
    // size - 8 cannot underflow because size is at least 36 here.
    if (size_t(Read32(bytes + 4)) > size - 8)
        return reason = "RIFF size beyond the end of the file", false;
    if (std::memcmp(bytes + 12, "fmt ", 4) != 0)
        return reason = "no \"fmt \" chunk first", false;
    const size_t formatSize = Read32(bytes + 16);
    if (formatSize < 16)
        return reason = "\"fmt \" chunk shorter than 16 bytes", false;
    // The "fmt " body starts at byte 20, hence size - 20.
    if (formatSize > size - 20)
        return reason = "\"fmt \" chunk beyond the end of the file", false;

    const unsigned tag = Read16(bytes + 20);
    const unsigned channels = Read16(bytes + 22);
    const unsigned rate = Read32(bytes + 24);
    const unsigned bits = Read16(bytes + 34);
    if (tag != 1)
        return reason = "not PCM (compressed or extensible format)", false;
    if (channels != 1 && channels != 2)
        return reason = "channel count is not 1 or 2", false;
    if (bits != 8 && bits != 16)
        return reason = "sample size is not 8 or 16 bits", false;
    if (rate == 0 || rate > 384000)
        return reason = "sample rate out of range", false;

    // Chunks are word aligned: an odd "fmt " size is followed by a pad byte.
    size_t next = 20 + formatSize + (formatSize & 1);
    // next > size is tested first so that size - next cannot wrap. Example: formatSize 16 gives
    // next 36, a "data" header at 36 to 43 and samples from 44.
    if (next > size || size - next < 8)
        return reason = "no chunk after \"fmt \"", false;
    if (std::memcmp(bytes + next, "data", 4) != 0)
        return reason = "the chunk after \"fmt \" is not \"data\"", false;
    const size_t dataSize = Read32(bytes + next + 4);
    const size_t dataOffset = next + 8;
    if (dataSize > size - dataOffset)
        return reason = "\"data\" chunk beyond the end of the file", false;
    const size_t frame = size_t(channels) * (bits / 8);
    if (dataSize < frame)
        return reason = "no samples", false;

    out.channels = channels;
    out.bitsPerSample = bits;
    out.sampleRate = rate;
    out.dataOffset = dataOffset;
    // A trailing partial frame is dropped: a 16-bit stereo frame is 4 bytes, so 1002 data bytes
    // become 1000.
    out.dataSize = dataSize - dataSize % frame;
    return true;
}
