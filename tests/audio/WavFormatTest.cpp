// The WAV header reader on well-formed and damaged files: every size is checked against the file.
#include "audio/WavFormat.h"
#include "tests/support/AudioBuilders.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
SWavSpec Valid()
{
    SWavSpec spec;
    spec.samples.assign(400, 0x10);
    return spec;
}

struct WavCase
{
    const char* name;
    std::function<void(SWavSpec&)> change;
    bool loads;
};
} // namespace

TEST(WavFormatTest, AcceptsPlainPcmAndRefusesDamage)
{
    const WavCase cases[] = {
        {"16-bit mono", [](SWavSpec&) {}, true},
        {"8-bit stereo", [](SWavSpec& s) { s.bitsPerSample = 8; s.channels = 2; }, true},
        {"18-byte fmt chunk", [](SWavSpec& s) { s.fmtExtra = 2; }, true},
        {"odd fmt chunk with its pad byte", [](SWavSpec& s) { s.fmtExtra = 3; }, true},
        {"24-bit", [](SWavSpec& s) { s.bitsPerSample = 24; }, false},
        {"32-bit", [](SWavSpec& s) { s.bitsPerSample = 32; }, false},
        {"IEEE float", [](SWavSpec& s) { s.formatTag = 3; }, false},
        {"ADPCM", [](SWavSpec& s) { s.formatTag = 2; }, false},
        {"extensible", [](SWavSpec& s) { s.formatTag = 0xFFFE; s.fmtExtra = 24; }, false},
        {"zero channels", [](SWavSpec& s) { s.channels = 0; }, false},
        {"six channels", [](SWavSpec& s) { s.channels = 6; }, false},
        {"zero rate", [](SWavSpec& s) { s.sampleRate = 0; }, false},
        {"data chunk beyond the file", [](SWavSpec& s) { s.dataSizeDelta = 1; }, false},
        {"data chunk size near 4 GB", [](SWavSpec& s) { s.dataSizeDelta = 0x7FFFFFFF; }, false},
        {"RIFF size beyond the file", [](SWavSpec& s) { s.riffSizeDelta = 100; }, false},
        {"list chunk where data belongs", [](SWavSpec& s) { s.dataId = "LIST"; }, false},
        {"no samples", [](SWavSpec& s) { s.samples.clear(); }, false},
        {"half a frame", [](SWavSpec& s) { s.samples.assign(1, 0); }, false},
    };
    for (const WavCase& c : cases)
    {
        SWavSpec spec = Valid();
        c.change(spec);
        const std::string bytes = MakeWav(spec);
        SWavInfo info;
        const char* reason = "";
        const bool loaded = ParseWav(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), info, reason);
        EXPECT_EQ(loaded, c.loads) << c.name << ": " << reason;
        if (loaded)
        {
            EXPECT_EQ(info.dataOffset + info.dataSize, bytes.size()) << c.name;
            EXPECT_EQ(info.channels, spec.channels) << c.name;
            EXPECT_EQ(info.sampleRate, spec.sampleRate) << c.name;
        }
    }
}

TEST(WavFormatTest, EveryTruncationIsRefused)
{
    // Cut a valid file at every length up to its whole header and a little data: never a read past the
    // end, and a file cut inside the samples is refused (its data chunk claims more than there is).
    const std::string bytes = MakeWav(Valid());
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        SWavInfo info;
        const char* reason = "";
        EXPECT_FALSE(ParseWav(reinterpret_cast<const unsigned char*>(bytes.data()), length, info, reason))
            << "cut at " << length;
    }
}

TEST(WavFormatTest, OddSampleBytesKeepWholeFrames)
{
    SWavSpec spec = Valid();
    spec.channels = 2;
    spec.samples.assign(10, 0); // two and a half 16-bit stereo frames
    const std::string bytes = MakeWav(spec);
    SWavInfo info;
    const char* reason = "";
    ASSERT_TRUE(ParseWav(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), info, reason)) << reason;
    EXPECT_EQ(info.dataSize, 8u);
}
