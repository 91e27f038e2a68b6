/*
 * Builds and inspects audio for tests: sine tones and sweeps as 16-bit samples, WAV files with
 * adjustable header fields, Ogg Vorbis streams encoded with libvorbis and decoded from memory with
 * vorbisfile, and the pages of an Ogg stream. The little-endian helpers serve both WAV writing and
 * reading back a capture. MemorySource and MemoryRead let vorbisfile read from a string instead of
 * a file. UseWaveCapture writes an OpenAL Soft config and environment that send its output to a
 * WAV file, which ReadCapture turns back into samples.
 */
#include "tests/support/AudioBuilders.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace
{
// Writes little-endian, low byte first: 0x1234 becomes 0x34 then 0x12; Put32 and Get32 use the
// same order, as RIFF requires.
void Put16(std::string& out, uint16_t value)
{
    out.push_back(char(value & 0xFF));
    out.push_back(char(value >> 8));
}

void Put32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

// Reads four bytes at `at` as a little-endian value; the caller keeps at + 3 within the string.
uint32_t Get32(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// A read position into a string owned by the caller, which must outlive the decoder using it.
struct MemorySource
{
    const std::string* bytes;
    size_t offset;
};

// Follows fread's contract for vorbisfile: only whole items are copied and counted, so with size
// 2, count 10 and 5 bytes left it copies 4 bytes and returns 2; size 0 returns 0.
size_t MemoryRead(void* data, size_t size, size_t count, void* source)
{
    MemorySource* memory = static_cast<MemorySource*>(source);
    size_t remaining = memory->bytes->size() - memory->offset;
    size_t items = size ? std::min(count, remaining / size) : 0;
    std::memcpy(data, memory->bytes->data() + memory->offset, items * size);
    memory->offset += items * size;
    return items;
}
} // namespace

std::vector<int16_t> MakeTone(double seconds, int rate, double frequency, double amplitude, int channels)
{
    // Frames are truncated, 0.5 s at 44100 Hz giving 22050; each frame repeats one value on every
    // channel, interleaved.
    const size_t frames = size_t(seconds * rate);
    std::vector<int16_t> out;
    out.reserve(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
    {
        const int16_t value = int16_t(std::lround(amplitude * std::sin(2.0 * M_PI * frequency * double(i) / rate)));
        for (int c = 0; c < channels; ++c)
            out.push_back(value);
    }
    return out;
}

std::vector<int16_t> MakeSweep(double seconds, int rate, double amplitude)
{
    const size_t frames = size_t(seconds * rate);
    std::vector<int16_t> out(frames);
    double phase = 0.0;
    for (size_t i = 0; i < frames; ++i)
    {
        const double t = double(i) / rate;
        // Frequency swings between 50 and 550 Hz at 0.7 Hz and the level between 0.1 and 1.0 at
        // 1.3 Hz.
        const double frequency = 300.0 + 250.0 * std::sin(2.0 * M_PI * 0.7 * t);
        const double level = 0.55 + 0.45 * std::sin(2.0 * M_PI * 1.3 * t + 0.5);
        // Accumulating phase instead of computing it from t keeps the wave continuous while the
        // frequency changes.
        phase += 2.0 * M_PI * frequency / rate;
        out[i] = int16_t(std::lround(amplitude * level * std::sin(phase)));
    }
    return out;
}

std::string MakeWav(const SWavLayout& layout)
{
    const uint32_t fmtSize = 16 + layout.fmtExtra;
    const uint32_t dataSize = uint32_t(layout.samples.size());
    // Counts "WAVE", the fmt chunk with its pad byte, and the data chunk header and bytes: no
    // extra fmt bytes and 100 data bytes give 4 + 8 + 16 + 0 + 8 + 100 = 136.
    const uint32_t riffSize = 4 + 8 + fmtSize + (fmtSize & 1) + 8 + dataSize;
    std::string out = "RIFF";
    // The deltas let a test write sizes that disagree with the content.
    Put32(out, uint32_t(int64_t(riffSize) + layout.riffSizeDelta));
    out += "WAVEfmt ";
    Put32(out, fmtSize);
    Put16(out, layout.formatTag);
    Put16(out, layout.channels);
    Put32(out, layout.sampleRate);
    const uint16_t blockAlign = uint16_t(layout.channels * (layout.bitsPerSample / 8));
    // Byte rate is rate times block align, e.g. 44100 * 4 = 176400 for 16-bit stereo.
    Put32(out, layout.sampleRate * blockAlign);
    Put16(out, blockAlign);
    Put16(out, layout.bitsPerSample);
    // Extra fmt bytes and, for an odd fmt size, the pad byte are written as zeros.
    out.append(layout.fmtExtra + (fmtSize & 1), '\0');
    out += layout.dataId.substr(0, 4);
    Put32(out, uint32_t(int64_t(dataSize) + layout.dataSizeDelta));
    out.append(reinterpret_cast<const char*>(layout.samples.data()), layout.samples.size());
    return out;
}

std::string MakeWav16(const std::vector<int16_t>& samples, int rate, int channels)
{
    SWavLayout layout;
    layout.channels = uint16_t(channels);
    layout.sampleRate = uint32_t(rate);
    layout.samples.resize(samples.size() * 2);
    // Copies the samples' bytes in host order; the other header fields keep SWavLayout's defaults.
    std::memcpy(layout.samples.data(), samples.data(), layout.samples.size());
    return MakeWav(layout);
}

std::string EncodeOgg(const std::vector<int16_t>& samples, int rate, int channels, float quality, int serial,
                      bool pagePerPacket)
{
    vorbis_info info;
    vorbis_info_init(&info);
    // If the encoder cannot be set up, the info is freed and an empty string returned.
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0)
    {
        vorbis_info_clear(&info);
        return std::string();
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    std::string out;
    ogg_page page;
    ogg_packet packet;
    auto flush = [&](bool all) {
        while (all ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page))
        {
            out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
            out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
        }
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Flushing right after the three headers puts them on pages of their own before any audio
    // page.
    flush(true);

    auto drain = [&]() {
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                // With pagePerPacket each packet is flushed onto its own page; otherwise pageout
                // emits only pages that are full.
                flush(pagePerPacket);
            }
        }
    };
    const size_t frames = samples.size() / size_t(channels);
    const size_t chunk = 1024;
    for (size_t start = 0; start < frames; start += chunk)
    {
        const size_t count = std::min(chunk, frames - start);
        float** buffer = vorbis_analysis_buffer(&dsp, int(count));
        for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = float(samples[(start + i) * size_t(channels) + size_t(c)]) / 32768.0f;
        vorbis_analysis_wrote(&dsp, int(count));
        drain();
    }
    // Writing zero frames marks the end of the stream, so drain brings out the last blocks.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    flush(true);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<int16_t> DecodeOgg(const std::string& bytes)
{
    std::vector<int16_t> out;
    MemorySource source{&bytes, 0};
    // Only a read callback is given, so vorbisfile treats the stream as unseekable.
    ov_callbacks callbacks{};
    callbacks.read_func = &MemoryRead;
    OggVorbis_File file;
    if (ov_open_callbacks(&source, &file, nullptr, 0, callbacks) < 0)
        return out;
    char block[8192];
    int section = 0;
    for (;;)
    {
        // Asks for 16-bit signed little-endian samples; 0 means end of stream, and a negative
        // result, a gap in the data, is skipped.
        long got = ov_read(&file, block, int(sizeof block), 0, 2, 1, &section);
        if (got == 0)
            break;
        if (got < 0)
            continue;
        size_t at = out.size();
        out.resize(at + size_t(got) / 2);
        // An odd trailing byte is dropped.
        std::memcpy(out.data() + at, block, size_t(got) & ~size_t(1));
    }
    ov_clear(&file);
    return out;
}

std::vector<std::string> SplitOggPages(const std::string& bytes)
{
    std::vector<std::string> pages;
    size_t at = 0;
    // A page header is 27 bytes with "OggS" first and the segment count at byte 26, followed by
    // the lacing table.
    while (at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0)
    {
        const size_t segments = uint8_t(bytes[at + 26]);
        if (at + 27 + segments > bytes.size())
            break;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += uint8_t(bytes[at + 27 + i]);
        // Body length is the lacing sum: segments 255, 255, 10 give 520, so the page is 27 + 3 +
        // 520 = 550 bytes; splitting stops at anything that is not a whole page.
        const size_t length = 27 + segments + body;
        if (at + length > bytes.size())
            break;
        pages.push_back(bytes.substr(at, length));
        at += length;
    }
    return pages;
}

void UseWaveCapture(const std::string& configPath, const std::string& capturePath)
{
    std::ofstream config(configPath, std::ios::binary | std::ios::trunc);
    // The wave driver writes mono 16-bit output at 44100 Hz, without dither, to capturePath.
    config << "[general]\ndrivers=wave\nchannels=mono\nsample-type=int16\nfrequency=44100\ndither=false\n"
           << "[wave]\nfile=" << capturePath << "\n";
    config.close();
    // The environment points OpenAL Soft at this config and driver.
    setenv("ALSOFT_CONF", configPath.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    // OpenAL Soft's own notes would only clutter the test output.
    setenv("ALSOFT_LOGLEVEL", "0", 1);
}

std::vector<int16_t> ReadCapture(const std::string& path)
{
    std::vector<int16_t> out;
    std::ifstream file(path, std::ios::binary);
    std::stringstream buffer;
    buffer << file.rdbuf();
    const std::string bytes = buffer.str();
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0)
        return out;
    // Chunks start after the 12-byte RIFF header; each has a four-byte id and a four-byte
    // little-endian size.
    size_t at = 12;
    while (at + 8 <= bytes.size())
    {
        const uint32_t size = Get32(bytes, at + 4);
        if (bytes.compare(at, 4, "data") == 0)
        {
            // The backend may not have patched the size; take what is there.
            const size_t available = std::min<size_t>(size, bytes.size() - at - 8);
            out.resize(available / 2);
            std::memcpy(out.data(), bytes.data() + at + 8, out.size() * 2);
            return out;
        }
        // Odd sizes are followed by a pad byte; a 16-byte fmt chunk at 12 moves the walk to 36.
        at += 8 + size + (size & 1);
    }
    // Without a data chunk the result is empty.
    return out;
}
