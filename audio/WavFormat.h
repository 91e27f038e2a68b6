#pragma once
// Reading the header of a PCM WAV file held in memory: "RIFF"/"WAVE", a "fmt " chunk of at least 16
// bytes, then the "data" chunk right after it. Every size is checked against the bytes there are, so a
// damaged or hostile file yields a reason, never a read past the end. Pure; any thread.
#include <cstddef>

struct SWavInfo
{
    unsigned channels = 0;      // 1 or 2
    unsigned bitsPerSample = 0; // 8 or 16
    unsigned sampleRate = 0;
    size_t dataOffset = 0;      // of the first sample byte
    size_t dataSize = 0;        // whole frames only
};

// True with `out` filled; false with `reason` set to a short English description of the damage.
bool ParseWav(const unsigned char* bytes, size_t size, SWavInfo& out, const char*& reason);
