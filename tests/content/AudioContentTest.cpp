// Every sample and music track the game asks for, as the build produced it (build/bin/data): present,
// loadable through the engine's own WAV and Ogg readers, in the expected format, not clipped, not
// silent, and the looping ones without a click where the end meets the start.
#include "audio/SoundResourceOGG.h"
#include "audio/SoundResourceWAV.h"
#include "audio/WavFormat.h"
#include "files/FileManager.h"
#include "resources/ResourceManager.h"
#include "tests/audio/AudioTestSupport.h"

#include <AL/al.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The samples the game code and scenes ask for by name.
const char* const Samples[] = {
    "plup",   "puff",     "slurp1",    "slurp2",     "slurp3",   "bite1",   "bite2",    "bite3",
    "bite4",  "bite5",    "whoosh",    "impact",     "bounce",   "fanfare", "undo",     "yes",
    "yeah",   "escape",   "blee",      "sniff1",     "sniff2",   "hurt",    "applause", "select",
    "click",  "key",      "error",     "boing",      "cover_next", "icecube", "switch", "tick",
    "changer", "catch",   "suck",      "accent",     "pickup2",  "wish",    "flash",    "bonus",
    "bonus1", "bonus2",   "bonus3",    "bonus4",     "bell",     "counter_loop", "triangle", "magic",
};

struct STrack
{
    std::string name;
    bool loops;
    double minSeconds;
    double maxSeconds;
};

std::vector<STrack> Tracks()
{
    std::vector<STrack> tracks = {
        {"logo", false, 4, 30},
        {"bonus", true, 30, 180},
        {"wizard", true, 30, 180},
        {"welldone", false, 2, 20},
    };
    for (int i = 1; i <= SKEINLY_LEVEL_MUSIC_TRACKS; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "lev_%02d", i);
        tracks.push_back({name, true, 90, 180});
    }
    return tracks;
}

// Below full scale with a margin: the build normalises to -1 dBFS, a decoder may overshoot a little.
constexpr int ClipLevel = 32000;
// A sound whose loudest sample stays under this (-20 dBFS) is as good as silent in the game.
constexpr int SilentLevel = 3277;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int Peak(const std::vector<int16_t>& samples)
{
    int peak = 0;
    for (int16_t s : samples)
        peak = std::max(peak, std::abs(int(s)));
    return peak;
}

double Rms(const std::vector<int16_t>& samples, size_t begin, size_t count)
{
    double sum = 0;
    for (size_t i = begin; i < begin + count; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(std::max<size_t>(count, 1)));
}

// Checks the seam of a looping sound (interleaved, `channels`): the jump from the last frame to the
// first must look like any other step near either end (no click), and the sound must be about as loud
// just before the seam as just after it, measured over half a second (or an eighth of a short sound)
// so that a downbeat after a rest still counts as the same level.
void ExpectSeamless(const std::string& name, const std::vector<int16_t>& samples, int channels, int rate)
{
    const size_t frames = samples.size() / channels;
    ASSERT_GT(frames, size_t(rate / 10)) << name;
    const size_t window = rate / 50; // 20 ms
    for (int c = 0; c < channels; ++c)
    {
        auto at = [&](size_t frame) { return int(samples[frame * channels + c]); };
        int largestStep = 0;
        for (size_t f = frames - window; f + 1 < frames; ++f)
            largestStep = std::max(largestStep, std::abs(at(f + 1) - at(f)));
        for (size_t f = 0; f + 1 < window; ++f)
            largestStep = std::max(largestStep, std::abs(at(f + 1) - at(f)));
        const int seam = std::abs(at(0) - at(frames - 1));
        EXPECT_LE(seam, 2 * largestStep + 200) << name << ": a click where the loop wraps, channel " << c;
    }
    const size_t span = std::min<size_t>(rate / 2, frames / 8) * channels;
    const double head = Rms(samples, 0, span) + 30;
    const double tail = Rms(samples, samples.size() - span, span) + 30;
    // Within 12 dB of each other (the +30 lets two near-silent ends count as equal).
    EXPECT_LT(std::abs(20 * std::log10(head / tail)), 12.0) << name << ": the loop's ends differ in level";
}

struct SOgg
{
    int streams = 0;
    int channels = 0;
    long rate = 0;
    std::vector<int16_t> samples;
};

// Decodes a whole Ogg Vorbis file with libvorbisfile; `streams` 0 when it is not one.
SOgg DecodeOggFile(const fs::path& path)
{
    SOgg result;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0)
        return result;
    result.streams = int(ov_streams(&file));
    const vorbis_info* info = ov_info(&file, -1);
    result.channels = info->channels;
    result.rate = info->rate;
    char buffer[8192];
    int section = 0;
    for (;;)
    {
        const long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got <= 0)
            break;
        const auto* pcm = reinterpret_cast<const int16_t*>(buffer);
        result.samples.insert(result.samples.end(), pcm, pcm + got / 2);
    }
    ov_clear(&file);
    return result;
}

ALint BufferValue(unsigned buffer, ALenum what)
{
    ALint value = 0;
    alGetBufferi(buffer, what, &value);
    return value;
}

// The built data tree seen through a private folder: the samples as they are, and the music tracks
// under sounds/ as well, so that the engine's whole-file Ogg reader can load them.
class AudioContentTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        m_Built = fs::path(SKEINLY_DATA_DIR);
    }

    void Link(const fs::path& from, const std::string& asSound)
    {
        ASSERT_TRUE(fs::exists(from)) << from << " was not built";
        WriteSound(asSound, ReadFile(from));
    }

    fs::path m_Built;
};

TEST_F(AudioContentTest, EverySampleLoadsInTheExpectedFormatNeitherClippedNorSilent)
{
    for (const char* name : Samples)
    {
        SCOPED_TRACE(name);
        const fs::path path = m_Built / "sounds" / (std::string(name) + ".wav");
        ASSERT_TRUE(fs::exists(path)) << path;
        const std::string bytes = ReadFile(path);
        SWavInfo info;
        const char* reason = nullptr;
        ASSERT_TRUE(ParseWav(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), info, reason))
            << reason;
        EXPECT_EQ(info.bitsPerSample, 16u);
        EXPECT_EQ(info.sampleRate, 44100u);
        EXPECT_TRUE(info.channels == 1 || info.channels == 2);

        WriteSound(std::string(name) + ".wav", bytes);
        CSoundResource* sound = GResourceManager->GetResource<CSoundResourceWAV>(std::string(name) + ".wav");
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->GetFormat(), info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16);
        EXPECT_EQ(BufferValue(sound->GetBufferID(), AL_SIZE), ALint(info.dataSize));

        std::vector<int16_t> samples(info.dataSize / 2);
        std::copy_n(bytes.data() + info.dataOffset, info.dataSize, reinterpret_cast<char*>(samples.data()));
        EXPECT_LT(Peak(samples), ClipLevel);
        EXPECT_GT(Peak(samples), SilentLevel);
        // Short effects: a game event should not wait on a long tail.
        EXPECT_LT(samples.size() / info.channels, size_t(44100 * 3));
        if (std::string(name) == "counter_loop")
            ExpectSeamless(name, samples, int(info.channels), 44100);
    }
}

TEST_F(AudioContentTest, EveryTrackIsOneVorbisStreamThatDecodesWithinLevelsAndLength)
{
    for (const STrack& track : Tracks())
    {
        SCOPED_TRACE(track.name);
        const fs::path path = m_Built / "music" / (track.name + ".ogg");
        ASSERT_TRUE(fs::exists(path)) << path;
        const SOgg ogg = DecodeOggFile(path);
        ASSERT_EQ(ogg.streams, 1) << "not one logical Ogg Vorbis stream";
        EXPECT_EQ(ogg.rate, 44100);
        ASSERT_GT(ogg.channels, 0);
        const double seconds = double(ogg.samples.size()) / ogg.channels / ogg.rate;
        EXPECT_GE(seconds, track.minSeconds);
        EXPECT_LE(seconds, track.maxSeconds);
        EXPECT_LT(Peak(ogg.samples), ClipLevel);
        EXPECT_GT(Peak(ogg.samples), SilentLevel);
        if (track.loops)
            ExpectSeamless(track.name, ogg.samples, ogg.channels, int(ogg.rate));

        // The engine's own reader takes it too.
        Link(path, track.name + ".ogg");
        CSoundResource* sound = GResourceManager->GetResource<CSoundResourceOGG>(track.name);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->GetFormat(), ogg.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16);
        EXPECT_EQ(sound->GetSampleRate(), 44100);
        // Unloaded again: ten whole tracks decoded at once would only cost memory.
        GResourceManager->ReleaseResource(track.name);
    }
}
} // namespace
