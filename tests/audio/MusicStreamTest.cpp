// Music streaming as heard: the captured mix is the decoded track sample for sample across every
// buffer refill and loop seam, a track that is not looped plays to its very end, pause and resume go
// on where they were, stop needs a new open, and broken or missing files end quietly.
#include "AudioTestSupport.h"

#include <climits>
#include <cmath>

namespace
{
class MusicStreamTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        GAudio->SetMusicVolume(1.0f);
    }

    // Encodes the samples as "music/<name>.ogg" and returns what the decoder makes of them.
    std::vector<int16_t> MakeTrack(const std::string& name, const std::vector<int16_t>& samples)
    {
        const std::string ogg = EncodeOgg(samples, CaptureRate, 1);
        WriteMusic(name, ogg);
        return DecodeOgg(ogg);
    }

    CMusicStream& Channel() { return *GAudio->GetMusicChannel(0); }

    bool WaitForState(int state, double seconds)
    {
        return WaitFor([&] { return Channel().GetState() == state; }, seconds);
    }

    // Where the track starts in the mix (its first loud sample lined up).
    static size_t TrackStart(const std::vector<int16_t>& mix, const std::vector<int16_t>& track)
    {
        const size_t loud = FirstAbove(track, 0, 1000);
        const size_t heard = FirstAbove(mix, 0, 1000);
        if (heard == mix.size() || heard < loud)
            return mix.size();
        int error = 0;
        return Align(mix, track, 1.0, heard - loud > 4 ? heard - loud - 4 : 0, 9, error);
    }
};

// One track of 2.5 s: more than six buffers of mono 16-bit PCM, so the ring is refilled several times.
constexpr double TrackSeconds = 2.5;
} // namespace

TEST_F(MusicStreamTest, StreamsAcrossRefillsWithoutGapsAndPlaysToTheEnd)
{
    const std::vector<int16_t> track = MakeTrack("sweep", MakeSweep(TrackSeconds, CaptureRate, 12000));
    ASSERT_GT(track.size() * 2, size_t(6 * CMusicStream::DecodeBufferSize));

    GAudio->PlayTrack("sweep", 0, false);
    // Not looped: it stops by itself once the last buffer has been heard.
    ASSERT_TRUE(WaitForState(CMusicStream::MS_Stopped, TrackSeconds + 2.0));
    Sleep(0.1);
    const std::vector<int16_t> mix = CloseAndCapture();

    const size_t start = TrackStart(mix, track);
    ASSERT_LT(start, mix.size()) << "the track is not in the mix";
    EXPECT_LE(MaxDifference(mix, start, track, 0, track.size(), 1.0), 2) << "the mix is not the decoded track";
    EXPECT_LE(FirstAbove(mix, start + track.size() + 1, 1), mix.size());
}

TEST_F(MusicStreamTest, LoopedTrackRepeatsWithoutASeam)
{
    // Shorter than one buffer: every refill crosses the seam at least once.
    const std::vector<int16_t> track = MakeTrack("bar", MakeSweep(0.3, CaptureRate, 12000));
    GAudio->PlayTrack("bar", 0, true);
    Sleep(1.6);
    EXPECT_EQ(Channel().GetState(), CMusicStream::MS_Playing);
    GAudio->StopMusic(0);
    const std::vector<int16_t> mix = CloseAndCapture();

    const size_t start = TrackStart(mix, track);
    ASSERT_LT(start, mix.size());
    const size_t heard = size_t(1.2 * CaptureRate);
    ASSERT_GT(mix.size(), start + heard);
    int worst = 0;
    size_t worstAt = 0;
    for (size_t i = 0; i < heard; ++i)
    {
        const int difference = std::abs(int(mix[start + i]) - int(track[i % track.size()]));
        if (difference > worst)
        {
            worst = difference;
            worstAt = i;
        }
    }
    EXPECT_LE(worst, 2) << "at " << worstAt << " (pass " << worstAt / track.size() << ")";
}

TEST_F(MusicStreamTest, PauseAndResumeGoOnWhereItWas)
{
    const std::vector<int16_t> track = MakeTrack("sweep", MakeSweep(TrackSeconds, CaptureRate, 12000));
    GAudio->PlayTrack("sweep", 0, false);
    ASSERT_TRUE(WaitForState(CMusicStream::MS_Playing, 1.0));
    Sleep(0.8);
    GAudio->Pause(); // focus lost
    EXPECT_EQ(Channel().GetState(), CMusicStream::MS_Paused);
    Sleep(0.5);
    EXPECT_EQ(Channel().GetState(), CMusicStream::MS_Paused);
    GAudio->Resume();
    ASSERT_TRUE(WaitForState(CMusicStream::MS_Stopped, TrackSeconds + 2.0));
    const std::vector<int16_t> mix = CloseAndCapture();

    const size_t start = TrackStart(mix, track);
    ASSERT_LT(start, mix.size());
    // Before the pause: the track from its start.
    size_t before = 0;
    while (start + before < mix.size() && before < track.size() &&
           std::abs(int(mix[start + before]) - int(track[before])) <= 2)
        ++before;
    EXPECT_NEAR(double(before) / CaptureRate, 0.8, 0.25);

    // The pause: silence for about as long as it lasted.
    const size_t resumed = FirstAbove(mix, start + before, 0);
    ASSERT_LT(resumed, mix.size());
    EXPECT_NEAR(double(resumed - start - before) / CaptureRate, 0.5, 0.2);
    // After it: the rest of the track, from where it stopped (a sample or two of it may have been zero).
    int best = INT_MAX;
    size_t bestShift = 0;
    for (size_t shift = 0; shift <= 4 && before + shift < track.size(); ++shift)
    {
        const size_t rest = track.size() - before - shift;
        const int difference = MaxDifference(mix, resumed, track, before + shift, rest, 1.0);
        if (difference < best)
        {
            best = difference;
            bestShift = shift;
        }
    }
    EXPECT_LE(best, 2) << "the track did not go on where it was paused (shift " << bestShift << ")";
}

TEST_F(MusicStreamTest, StopRewindsAndPlayingAgainNeedsAnOpen)
{
    MakeTrack("sweep", MakeSweep(TrackSeconds, CaptureRate, 12000));
    CMusicStream& channel = Channel();
    ASSERT_TRUE(channel.Open("sweep"));
    EXPECT_EQ(channel.GetState(), CMusicStream::MS_Opened);
    EXPECT_NEAR(channel.GetDuration(), TrackSeconds, 0.01);
    channel.Play(true);
    ASSERT_TRUE(WaitForState(CMusicStream::MS_Playing, 1.0));
    channel.Stop();
    EXPECT_EQ(channel.GetState(), CMusicStream::MS_Stopped);
    channel.Play(true);
    Sleep(0.05);
    EXPECT_EQ(channel.GetState(), CMusicStream::MS_Stopped);

    // The audio system opens the track again to play it.
    GAudio->PlayMusic("sweep", 0);
    EXPECT_TRUE(WaitForState(CMusicStream::MS_Playing, 1.0));
    channel.Close();
    EXPECT_EQ(channel.GetState(), CMusicStream::MS_Closed);
    EXPECT_EQ(channel.GetTrackName(), "");
}

TEST_F(MusicStreamTest, MissingAndUnreadableTracksLeaveTheChannelClosed)
{
    CMusicStream& channel = Channel();
    EXPECT_FALSE(channel.Open("nowhere"));
    EXPECT_EQ(channel.GetState(), CMusicStream::MS_Closed);

    WriteMusic("noise", std::string(20000, '\x5A'));
    m_Log.Clear();
    EXPECT_FALSE(channel.Open("noise"));
    EXPECT_TRUE(m_Log.HasLine(LOG_General, "Cannot open vorbis file"));
    EXPECT_EQ(channel.GetState(), CMusicStream::MS_Closed);

    // Two tracks chained in one file.
    const std::string one = EncodeOgg(MakeTone(0.2, CaptureRate, 440, 5000), CaptureRate, 1);
    WriteMusic("chained", one + EncodeOgg(MakeTone(0.2, CaptureRate, 440, 5000), CaptureRate, 1, 0.6f, 77));
    m_Log.Clear();
    EXPECT_FALSE(channel.Open("chained"));
    EXPECT_TRUE(m_Log.HasLine(LOG_General, "File has more than one stream"));

    // A stream with headers and no audio ends at once, looped or not.
    WriteMusic("empty", EncodeOgg(std::vector<int16_t>(), CaptureRate, 1));
    if (channel.Open("empty"))
    {
        channel.Play(true);
        EXPECT_TRUE(WaitForState(CMusicStream::MS_Stopped, 1.0));
    }
}

TEST_F(MusicStreamTest, DamagedTrackGivesUpWithinItsErrorBound)
{
    // Every other audio page missing: each gap is a decoding error, a whole pass has more than the
    // consecutive bound allows in all, and the track is looped, so only the bound can end it.
    const std::string whole = EncodeOgg(MakeSweep(1.0, CaptureRate, 12000), CaptureRate, 1, 0.6f, 9, true);
    const std::vector<std::string> pages = SplitOggPages(whole);
    ASSERT_GT(pages.size(), size_t(40));
    std::string holed;
    for (size_t i = 0; i < pages.size(); ++i)
        if (i < 3 || i % 2 == 0 || i + 1 == pages.size())
            holed += pages[i];
    WriteMusic("holed", holed);
    m_Log.Clear();
    GAudio->PlayTrack("holed", 0, true);
    EXPECT_TRUE(WaitForState(CMusicStream::MS_Stopped, 8.0));
    EXPECT_EQ(Channel().GetDecodeErrors(), CMusicStream::MaxTrackErrors);
    EXPECT_EQ(m_Log.Count("error while streaming data from audio file: holed"), size_t(CMusicStream::MaxTrackErrors));
    EXPECT_TRUE(m_Log.Contains("Music 'holed': giving up after"));
    // The thread sleeps once the track has ended.
    const double cpu = Channel().GetThreadCpuSeconds();
    Sleep(0.5);
    EXPECT_LT(Channel().GetThreadCpuSeconds() - cpu, 0.05);
}

TEST_F(MusicStreamTest, CorruptedPagesEndTheTrackQuietly)
{
    // Pages that fail their checksum are skipped by the decoder; a looped track whose rewind fails on
    // them ends instead of spinning.
    std::string ogg = EncodeOgg(MakeSweep(1.0, CaptureRate, 12000), CaptureRate, 1);
    for (size_t at = 4500; at + 64 < ogg.size(); at += 700)
        for (size_t i = 0; i < 40; ++i)
            ogg[at + i] = char(ogg[at + i] ^ 0xA5);
    WriteMusic("broken", ogg);
    GAudio->PlayTrack("broken", 0, false);
    EXPECT_TRUE(WaitForState(CMusicStream::MS_Stopped, 4.0));
    EXPECT_LE(Channel().GetDecodeErrors(), CMusicStream::MaxTrackErrors);
}

TEST_F(MusicStreamTest, PausedBeforeTheThreadStartsItStaysSilentUntilResumed)
{
    const std::vector<int16_t> track = MakeTrack("sweep", MakeSweep(1.0, CaptureRate, 12000));
    CMusicStream& channel = Channel();
    ASSERT_TRUE(channel.Open("sweep"));
    channel.Play(false);
    channel.Pause(); // whether or not the thread got to it, it is paused now
    EXPECT_EQ(channel.GetState(), CMusicStream::MS_Paused);
    Sleep(0.4);
    EXPECT_EQ(channel.GetState(), CMusicStream::MS_Paused);
    const double resumedAt = SecondsSinceOpen();
    channel.Resume();
    ASSERT_TRUE(WaitForState(CMusicStream::MS_Stopped, 3.0));
    const std::vector<int16_t> mix = CloseAndCapture();
    const size_t start = TrackStart(mix, track);
    ASSERT_LT(start, mix.size());
    EXPECT_GE(double(start) / CaptureRate, resumedAt - 0.08);
    EXPECT_LE(MaxDifference(mix, start, track, 0, track.size(), 1.0), 2);
}
