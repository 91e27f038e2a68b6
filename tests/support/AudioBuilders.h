#pragma once
// Sound data made on the spot for the audio tests and benchmarks: PCM tones, WAV files (well-formed or
// damaged on purpose), Ogg Vorbis files encoded with libvorbisenc, the reference decode of an Ogg file,
// and OpenAL Soft's "wave" backend, which writes the device's real mix into a WAV file that tests read
// back (the file is complete once the device is closed).
#include <cstdint>
#include <string>
#include <vector>

// A sine tone of 16-bit samples (interleaved when channels is 2, the same in both).
std::vector<int16_t> MakeTone(double seconds, int rate, double frequency, double amplitude, int channels = 1);
// A tone whose pitch and level move all the time, so that any stretch of it can be found again
// in a capture and a gap or a repeat shows as a mismatch.
std::vector<int16_t> MakeSweep(double seconds, int rate, double amplitude);

// How to build a WAV file; the defaults make a valid 16-bit mono PCM file of `samples`.
struct SWavLayout
{
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t sampleRate = 44100;
    uint16_t bitsPerSample = 16;
    unsigned fmtExtra = 0;          // bytes appended to the 16-byte "fmt " chunk
    std::string dataId = "data";    // the id of the chunk after "fmt "
    int64_t dataSizeDelta = 0;      // added to the true "data" size in its header
    int64_t riffSizeDelta = 0;      // added to the true RIFF size
    std::vector<uint8_t> samples;   // the raw sample bytes
};
std::string MakeWav(const SWavLayout& layout);
// A valid WAV of 16-bit samples.
std::string MakeWav16(const std::vector<int16_t>& samples, int rate, int channels = 1);

// Ogg Vorbis bytes of the samples (interleaved for 2 channels), quality 0..1, in a logical stream of
// the given serial number (chained files need a new one per link); `pagePerPacket` puts every audio
// packet on a page of its own (many small pages, for damaging files page by page). Empty on failure.
std::string EncodeOgg(const std::vector<int16_t>& samples, int rate, int channels, float quality = 0.6f,
                      int serial = 0x5EED, bool pagePerPacket = false);
// The pages of an Ogg file, whole, in order (stops at the first damaged page).
std::vector<std::string> SplitOggPages(const std::string& bytes);
// Everything libvorbisfile decodes from `bytes`, 16-bit interleaved.
std::vector<int16_t> DecodeOgg(const std::string& bytes);

// Points OpenAL Soft at a configuration that mixes into `capturePath` (mono, 16 bits, 44,100 Hz, the
// "wave" backend). Must run before the process's first OpenAL call: the library reads its
// configuration once. `configPath` is where the configuration is written.
void UseWaveCapture(const std::string& configPath, const std::string& capturePath);
// The 16-bit samples of a captured WAV (any header the backend writes); empty when unreadable.
std::vector<int16_t> ReadCapture(const std::string& path);
