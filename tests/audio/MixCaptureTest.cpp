// What the device really mixes (OpenAL Soft's wave backend writes it to a file): a played sample is in
// the mix at the moment it was played and at the level it was given, sample for sample.
#include "AudioTestSupport.h"

#include <cmath>

namespace
{
class MixCaptureTest : public AudioTest
{
};
} // namespace

TEST_F(MixCaptureTest, SampleLandsAtItsTimeAndLevel)
{
    const std::vector<int16_t> tone = MakeTone(0.25, CaptureRate, 441, 12000);
    WriteSound("beep.wav", MakeWav16(tone, CaptureRate));
    GAudio->SetSoundFXsVolume(0.8f);

    Sleep(0.3);
    const double playedAt = SecondsSinceOpen();
    ASSERT_NE(GAudio->PlaySampleWithVol("beep", 0.5f), nullptr);
    Sleep(0.45);
    const std::vector<int16_t> mix = CloseAndCapture();
    ASSERT_GT(mix.size(), size_t(0.7 * CaptureRate));

    const double gain = 0.8 * 0.5;
    const size_t onset = FirstAbove(mix, 0, 100);
    ASSERT_LT(onset, mix.size()) << "the sample is not in the mix";
    // Never before it was asked for; a little later is the device's period, and on a loaded machine
    // its mixer catching up.
    EXPECT_GE(double(onset) / CaptureRate, playedAt - 0.05);
    EXPECT_LE(double(onset) / CaptureRate, playedAt + 0.25);

    int error = 0;
    const size_t start = Align(mix, tone, gain, onset > 8 ? onset - 8 : 0, 16, error);
    EXPECT_LE(error, 2) << "the mix is not the sample at gain " << gain;
    EXPECT_LE(MaxDifference(mix, start, tone, 0, tone.size(), gain), 2);
    // Silence before and after it.
    for (size_t i = 0; i < start; ++i)
        ASSERT_EQ(mix[i], 0) << "at " << i;
    for (size_t i = start + tone.size() + 1; i < mix.size(); ++i)
        ASSERT_LE(std::abs(int(mix[i])), 1) << "at " << i;
}

TEST_F(MixCaptureTest, PositionalSampleFadesLinearlyOverItsRange)
{
    const std::vector<int16_t> tone = MakeTone(0.2, CaptureRate, 441, 12000);
    WriteSound("beep.wav", MakeWav16(tone, CaptureRate));
    // Straight ahead of the listener, halfway between full level at 10 and silence at 100. The
    // effects volume does not apply to positional samples.
    GAudio->SetSoundFXsVolume(0.3f);
    GAudio->SetListenerPosition(Vector3(0, 0, 0));
    Sleep(0.1);
    ASSERT_NE(GAudio->PlaySample3DWithRange("beep", Vector3(0, 0, -55), 1.0f, 10.0f, 100.0f), nullptr);
    Sleep(0.3);
    // Beyond the range: nothing.
    GAudio->PlaySample3DWithRange("beep", Vector3(0, 0, -150), 1.0f, 10.0f, 100.0f);
    Sleep(0.3);
    const std::vector<int16_t> mix = CloseAndCapture();

    const size_t onset = FirstAbove(mix, 0, 100);
    ASSERT_LT(onset, mix.size());
    int error = 0;
    const size_t start = Align(mix, tone, 0.5, onset > 8 ? onset - 8 : 0, 16, error);
    EXPECT_LE(MaxDifference(mix, start, tone, 0, tone.size(), 0.5), 3);
    EXPECT_EQ(FirstAbove(mix, start + tone.size() + 1, 1), mix.size()) << "the far sample is audible";
}
