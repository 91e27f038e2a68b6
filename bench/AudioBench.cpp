// The audio system's cost on the main thread and on its streaming thread, on OpenAL Soft's null
// backend (its real mixer, no sound card): OnTick with 32 samples playing and one music track
// streaming (target < 100 µs per tick), and the share of one core the streaming thread takes.
#include "audio/AudioRegistration.h"
#include "audio/AudioStartup.h"
#include "audio/AudioSystem.h"
#include "audio/Sound.h"
#include "files/FileManager.h"
#include "resources/ResourceManager.h"
#include "scene/Game.h"
#include "tests/support/AudioBuilders.h"
#include "tests/support/SceneTestServices.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace
{
constexpr int kSamples = 32;
constexpr int kSampleFiles = 4;

struct Environment
{
    Environment() : m_Folder("skeinly-audio-bench")
    {
        // Before the first OpenAL call: the null backend mixes as a device would, into nothing.
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("ALSOFT_LOGLEVEL", "0", 1);
        StartSceneTestServices(1);
        RegisterAudioClasses();
        for (int i = 0; i < kSampleFiles; ++i)
            m_Folder.Write("data/sounds/long" + std::to_string(i) + ".wav",
                           MakeWav16(MakeTone(30.0, 22050, 200.0 + 50.0 * i, 3000), 22050));
        // Stereo at 44.1 kHz, as the game's music.
        const std::vector<int16_t> mono = MakeSweep(20.0, 44100, 8000);
        std::vector<int16_t> stereo;
        for (int16_t sample : mono)
            stereo.insert(stereo.end(), {sample, int16_t(-sample)});
        m_Folder.Write("data/music/bench.ogg", EncodeOgg(stereo, 44100, 2));
        GFileManager = new CFileManager("data", m_Folder.Root().string());
        GResourceManager = new CResourceManager;
        CreateAudioSystem();
        m_Game = std::make_unique<CGame>();
        m_Game->OnPlay(false);
    }

    CTempFolder m_Folder;
    std::unique_ptr<CGame> m_Game;
};

Environment& Env()
{
    static Environment environment;
    return environment;
}

void StartMusic()
{
    CMusicStream* channel = GAudio->GetMusicChannel(0);
    if (channel && channel->GetState() != CMusicStream::MS_Playing)
        GAudio->PlayMusic("bench", 0);
}

void BM_AudioTick32SamplesAndMusic(benchmark::State& state)
{
    Env();
    if (!GAudio->IsInitialized())
    {
        state.SkipWithError("no OpenAL device (null backend missing)");
        return;
    }
    StartMusic();
    // The framework calls this more than once: top the playing samples up to 32.
    int playing = 0;
    for (CSound* sound : GAudio->GetSamplePool())
        playing += sound->IsPlaying() ? 1 : 0;
    for (int i = playing; i < kSamples; ++i)
        GAudio->PlaySample(("long" + std::to_string(i % kSampleFiles)).c_str());
    // A sound given back while it plays, which every tick has to look at.
    if (CSound* sound = GAudio->CreateSound("long0"))
    {
        sound->Play();
        GAudio->ReleaseSound(sound);
    }
    for (auto _ : state)
        GAudio->OnTick(1.0f / 60.0f);
    int still = 0;
    for (CSound* sound : GAudio->GetSamplePool())
        still += sound->IsPlaying() ? 1 : 0;
    state.counters["playing"] = double(still);
    state.counters["music_state"] = double(GAudio->GetMusicChannel(0)->GetState());
}
BENCHMARK(BM_AudioTick32SamplesAndMusic)->Unit(benchmark::kMicrosecond);

// Wall time is spent sleeping; the counter is the streaming thread's CPU time over that wall time.
void BM_StreamingThreadCpuShare(benchmark::State& state)
{
    Env();
    if (!GAudio->IsInitialized())
    {
        state.SkipWithError("no OpenAL device (null backend missing)");
        return;
    }
    GAudio->StopAll();
    GAudio->PlayMusic("bench", 0);
    CMusicStream* channel = GAudio->GetMusicChannel(0);
    double cpu = 0.0, wall = 0.0;
    for (auto _ : state)
    {
        const double before = channel->GetThreadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += channel->GetThreadCpuSeconds() - before;
    }
    state.counters["stream_cpu_percent"] = wall > 0.0 ? 100.0 * cpu / wall : 0.0;
    state.counters["music_state"] = double(channel->GetState());
}
BENCHMARK(BM_StreamingThreadCpuShare)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
