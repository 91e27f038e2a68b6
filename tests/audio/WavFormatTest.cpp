// The WAV header reader on well-formed and damaged files: every size is checked against the file.
#include "audio/WavFormat.h"
#include "tests/support/AudioBuilders.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// The builder's defaults give 16-bit mono; 400 sample bytes of 0x10 make a whole number of frames,
// and each case changes one thing of this layout.
SWavLayout Valid()
{
    SWavLayout layout;
    layout.samples.assign(400, 0x10);
    return layout;
}

// The name labels failure messages, the change is applied to a fresh Valid() layout, and loads is
// the expected result.
struct WavCase
{
    const char* name;
    std::function<void(SWavLayout&)> change;
    bool loads;
};
} // namespace

TEST(WavFormatTest, AcceptsPlainPcmAndRefusesDamage)
{
    // Only 8- and 16-bit plain PCM with 1 or 2 channels is accepted; an 18-byte fmt chunk, and an
    // odd one with its pad byte, are skipped over correctly.
    const WavCase cases[] = {
        {"16-bit mono", [](SWavLayout&) {}, true},
        {"8-bit stereo", [](SWavLayout& s) { s.bitsPerSample = 8; s.channels = 2; }, true},
        {"18-byte fmt chunk", [](SWavLayout& s) { s.fmtExtra = 2; }, true},
        {"odd fmt chunk with its pad byte", [](SWavLayout& s) { s.fmtExtra = 3; }, true},
        {"24-bit", [](SWavLayout& s) { s.bitsPerSample = 24; }, false},
        {"32-bit", [](SWavLayout& s) { s.bitsPerSample = 32; }, false},
        {"IEEE float", [](SWavLayout& s) { s.formatTag = 3; }, false},
        {"ADPCM", [](SWavLayout& s) { s.formatTag = 2; }, false},
        {"extensible", [](SWavLayout& s) { s.formatTag = 0xFFFE; s.fmtExtra = 24; }, false},
        {"zero channels", [](SWavLayout& s) { s.channels = 0; }, false},
        {"six channels", [](SWavLayout& s) { s.channels = 6; }, false},
        {"zero rate", [](SWavLayout& s) { s.sampleRate = 0; }, false},
        {"data chunk beyond the file", [](SWavLayout& s) { s.dataSizeDelta = 1; }, false},
        {"data chunk size near 4 GB", [](SWavLayout& s) { s.dataSizeDelta = 0x7FFFFFFF; }, false},
        {"RIFF size beyond the file", [](SWavLayout& s) { s.riffSizeDelta = 100; }, false},
        {"list chunk where data belongs", [](SWavLayout& s) { s.dataId = "LIST"; }, false},
        {"no samples", [](SWavLayout& s) { s.samples.clear(); }, false},
        {"half a frame", [](SWavLayout& s) { s.samples.assign(1, 0); }, false},
    };
    for (const WavCase& c : cases)
    {
        SWavLayout layout = Valid();
        c.change(layout);
        const std::string bytes = MakeWav(layout);
        SWavInfo info;
        const char* reason = "";
        // ParseWav sets reason, and it is printed when the result differs from the expected one.
        const bool loaded = ParseWav(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), info, reason);
        EXPECT_EQ(loaded, c.loads) << c.name << ": " << reason;
        if (loaded)
        {
            // On success the data chunk must end exactly at the end of the file, and the header
            // fields must come through unchanged.
            EXPECT_EQ(info.dataOffset + info.dataSize, bytes.size()) << c.name;
            EXPECT_EQ(info.channels, layout.channels) << c.name;
            EXPECT_EQ(info.sampleRate, layout.sampleRate) << c.name;
        }
    }
}

TEST(WavFormatTest, EveryTruncationIsRefused)
{
    // Cut a valid file at every length up to its whole header and a little data: never a read past the
    // end, and a file cut inside the samples is refused (its data chunk claims more than there is).
    const std::string bytes = MakeWav(Valid());
    // Every proper prefix from 0 bytes is tried, but not the whole file; even one byte short
    // leaves the data chunk claiming more than is there.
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
    SWavLayout layout = Valid();
    layout.channels = 2;
    // 16-bit stereo frames are 4 bytes, so 10 bytes hold two whole frames (8 bytes) and the
    // trailing half frame is dropped rather than refused; with a single byte in mono, no whole
    // frame is left and the file is refused.
    layout.samples.assign(10, 0); // two and a half 16-bit stereo frames
    const std::string bytes = MakeWav(layout);
    SWavInfo info;
    const char* reason = "";
    ASSERT_TRUE(ParseWav(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), info, reason)) << reason;
    EXPECT_EQ(info.dataSize, 8u);
}
