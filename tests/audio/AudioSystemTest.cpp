// The audio system: the sample pool, dedicated sounds, volumes, music switches, pause and resume, the
// hooks it installs, and silence without a device.
#include "AudioTestSupport.h"

#include "audio/AudioStartup.h"
#include "audio/Sound.h"
#include "audio/SoundNode.h"
#include "audio/SoundResource.h"
#include "logic/ActionTargets.h"
#include "resources/ResourceManager.h"
#include "scene/WorldServices.h"

#include <AL/al.h>

#include <filesystem>

namespace
{
class AudioSystemTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        WriteSound("beep.wav", MakeWav16(MakeTone(0.15, 44100, 880, 6000), 44100));
        WriteSound("boop.wav", MakeWav16(MakeTone(0.15, 44100, 440, 6000), 44100));
        WriteSound("hum.wav", MakeWav16(MakeTone(0.5, 44100, 110, 6000), 44100));
        WriteMusic("theme", EncodeOgg(MakeSweep(1.0, 44100, 8000), 44100, 1));
    }

    // Static so that it can be handed to WaitFor as a plain function. It looks only at pool
    // entries, so an empty pool counts as all stopped, and so do given-back sounds that no longer
    // sit in the pool.
    static bool AllStopped()
    {
        for (CSound* sound : GAudio->GetSamplePool())
            if (!sound->IsStopped())
                return false;
        return true;
    }
};

// Reads the property from OpenAL itself, not from the wrapper, so the test sees what the device
// was really given. If the query fails, the zero it started with comes back.
float SourceFloat(unsigned source, ALenum what)
{
    ALfloat value = 0.0f;
    alGetSourcef(source, what, &value);
    return value;
}

int SourceInt(unsigned source, ALenum what)
{
    ALint value = 0;
    alGetSourcei(source, what, &value);
    return value;
}
} // namespace

// The 20 plays are issued back to back, far inside the 0.15 s each one lasts, so all 20 overlap. A
// pool size of 20 therefore means one source per sample playing at once. The second round, started
// after all have stopped, must reuse them and not grow.
TEST_F(AudioSystemTest, PoolGrowsToTheMostPlayingAtOnceAndReusesStoppedSources)
{
    for (int i = 0; i < 20; ++i)
        ASSERT_NE(GAudio->PlaySample(i % 2 ? "beep" : "boop"), nullptr);
    EXPECT_EQ(GAudio->GetPoolSize(), 20u);
    ASSERT_TRUE(WaitFor(AllStopped, 2.0));

    for (int i = 0; i < 20; ++i)
        GAudio->PlaySample(i % 2 ? "beep" : "boop");
    EXPECT_EQ(GAudio->GetPoolSize(), 20u);
    ASSERT_TRUE(WaitFor(AllStopped, 2.0));

    // A stopped source that already holds the sample is taken before any other.
    CSound* first = GAudio->PlaySample("hum");
    ASSERT_TRUE(WaitFor(AllStopped, 2.0));
    // The same CSound pointer comes back, not just any stopped source. That is the source whose
    // resource is already the hum.
    EXPECT_EQ(GAudio->PlaySample("hum"), first);
    EXPECT_EQ(GAudio->GetPoolSize(), 20u);

    // A sample that cannot be had plays nothing and takes no source.
    EXPECT_EQ(GAudio->PlaySample("nothing"), nullptr);
}

TEST_F(AudioSystemTest, AttachedResourcesAreCountedAndLetGoWhenFinished)
{
    CSound* sound = GAudio->PlaySample("beep");
    ASSERT_NE(sound, nullptr);
    CSoundResource* beep = sound->m_Resource;
    ASSERT_NE(beep, nullptr);
    // One reference, held by the playing sound. That count is what keeps the first
    // ReleaseResources below from freeing it.
    EXPECT_EQ(beep->GetRefCount(), 1);
    EXPECT_TRUE(beep->HasFlag(CResource::RF_RefCounted));
    // A release while it plays keeps it.
    GResourceManager->ReleaseResources("", false);
    EXPECT_EQ(GResourceManager->FindResource("beep.wav"), static_cast<CResource*>(beep));
    ASSERT_TRUE(WaitFor(AllStopped, 2.0));
    // Finished: the manager's release first lets the pool drop it, then it goes.
    GResourceManager->ReleaseResources("", false);
    EXPECT_EQ(GResourceManager->FindResource("beep.wav"), nullptr);
    // The CSound itself stays valid because the pool keeps it. Only its link to the resource is
    // cleared.
    EXPECT_EQ(sound->m_Resource, nullptr);
}

TEST_F(AudioSystemTest, VolumesApplyAsEachKindOfSampleSays)
{
    GAudio->SetSoundFXsVolume(0.5f);
    CSound* plain = GAudio->PlaySample("beep");
    CSound* scaled = GAudio->PlaySampleWithVol("boop", 0.5f);
    CSound* placed = GAudio->PlaySample3D("hum", Vector3(3, 4, 0), 0.8f);
    ASSERT_TRUE(plain && scaled && placed);
    // Plain samples take the effects volume as their gain, and scaled ones multiply it: 0.5 × 0.5
    // = 0.25.
    EXPECT_FLOAT_EQ(plain->GetGain(), 0.5f);
    EXPECT_FLOAT_EQ(scaled->GetGain(), 0.25f);
    // Positional samples carry their own gain, not the effects volume.
    EXPECT_FLOAT_EQ(placed->GetGain(), 0.8f);
    // Non-positional samples are placed relative to the listener, so they are heard at the
    // listener wherever it stands. The positional one keeps its world position.
    EXPECT_EQ(SourceInt(plain->m_Source, AL_SOURCE_RELATIVE), AL_TRUE);
    EXPECT_EQ(SourceInt(placed->m_Source, AL_SOURCE_RELATIVE), AL_FALSE);

    CSound* ranged = GAudio->PlaySample3DWithRange("beep", Vector3(), 1.0f, 10.0f, 100.0f);
    ASSERT_NE(ranged, nullptr);
    // The range becomes OpenAL's reference and maximum distance.
    EXPECT_FLOAT_EQ(SourceFloat(ranged->m_Source, AL_REFERENCE_DISTANCE), 10.0f);
    EXPECT_FLOAT_EQ(SourceFloat(ranged->m_Source, AL_MAX_DISTANCE), 100.0f);

    // The music volume holds every channel, also for tracks started after it was set.
    GAudio->SetMusicVolume(0.3f);
    GAudio->PlayMusic("theme", 1);
    CMusicStream* channel = GAudio->GetMusicChannel(1);
    ASSERT_NE(channel->GetState(), CMusicStream::MS_Closed);
    EXPECT_FLOAT_EQ(channel->GetGain(), 0.3f);
    EXPECT_FLOAT_EQ(SourceFloat(channel->GetSource(), AL_GAIN), 0.3f);
    // Out-of-range volumes are clamped. 2.0 ends up as 1.0 both in the stored value and in the
    // gain of the already playing source.
    GAudio->SetMusicVolume(2.0f);
    EXPECT_FLOAT_EQ(GAudio->GetMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(SourceFloat(channel->GetSource(), AL_GAIN), 1.0f);
}

TEST_F(AudioSystemTest, DisabledSoundsPlayNothing)
{
    GAudio->PlaySample("hum");
    // Disabling also stops what is already playing, not only new requests. CreateSound is refused
    // as well until sounds are enabled again.
    GAudio->DisableSounds(true);
    EXPECT_TRUE(AllStopped());
    EXPECT_EQ(GAudio->PlaySample("beep"), nullptr);
    EXPECT_EQ(GAudio->PlaySample3D("beep", Vector3(), 1.0f), nullptr);
    EXPECT_EQ(GAudio->CreateSound("hum"), nullptr);
    GAudio->DisableSounds(false);
    EXPECT_NE(GAudio->PlaySample("beep"), nullptr);
}

TEST_F(AudioSystemTest, ReleasedSoundsGoOnceStoppedAndLoopsStopAtOnce)
{
    CSound* once = GAudio->CreateSound("beep");
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(GAudio->GetNumCreatedSounds(), 1u);
    once->Play();
    // Giving a sound back moves it from the created count to the released count. It is not freed
    // while it still plays.
    GAudio->ReleaseSound(once);
    EXPECT_EQ(GAudio->GetNumCreatedSounds(), 0u);
    EXPECT_EQ(GAudio->GetNumReleasedSounds(), 1u);
    GAudio->OnTick(0.016f);
    EXPECT_EQ(GAudio->GetNumReleasedSounds(), 1u); // still playing
    // Only OnTick reaps released sounds, and only those that have stopped. So the wait has to keep
    // ticking instead of just sleeping.
    ASSERT_TRUE(WaitFor(
        [] {
            GAudio->OnTick(0.016f);
            return GAudio->GetNumReleasedSounds() == 0;
        },
        2.0));

    // A loop would never stop by itself, so giving it back stops it.
    CSound* loop = GAudio->CreateSound("hum");
    ASSERT_NE(loop, nullptr);
    loop->SetLooping(true);
    loop->Play();
    // The id is copied first because the sound may be gone after ReleaseSound. alIsSource then
    // shows that its OpenAL source was deleted.
    const unsigned source = loop->m_Source;
    GAudio->ReleaseSound(loop);
    EXPECT_EQ(GAudio->GetNumReleasedSounds(), 0u);
    EXPECT_FALSE(alIsSource(source));
}

TEST_F(AudioSystemTest, MusicSwitchesAndChannels)
{
    // Channel 3 does not exist.
    GAudio->PlayMusic("theme", 3);
    for (unsigned short channel = 0; channel < 3; ++channel)
        EXPECT_EQ(GAudio->GetMusicChannel(channel)->GetState(), CMusicStream::MS_Closed);
    // Channels 0 to 2 exist and the request for channel 3 was dropped without touching any of
    // them.
    EXPECT_EQ(GAudio->GetMusicChannel(3), nullptr);

    GAudio->PlayMusic("theme", 2);
    CMusicStream* channel2 = GAudio->GetMusicChannel(2);
    ASSERT_TRUE(WaitFor([&] { return channel2->GetState() == CMusicStream::MS_Playing; }, 2.0));
    GAudio->DisableMusic(true);
    EXPECT_EQ(channel2->GetState(), CMusicStream::MS_Stopped);
    GAudio->PlayMusic("theme", 1); // refused while disabled, but remembered
    EXPECT_EQ(GAudio->GetMusicChannel(1)->GetState(), CMusicStream::MS_Closed);

    // Enabling again restarts the last requested track on channel 0, looping.
    GAudio->DisableMusic(false);
    CMusicStream* channel0 = GAudio->GetMusicChannel(0);
    EXPECT_EQ(channel0->GetTrackName(), "theme");
    EXPECT_TRUE(WaitFor([&] { return channel0->GetState() == CMusicStream::MS_Playing; }, 2.0));
    // Looping: still playing after the one-second track has run out.
    Sleep(1.3);
    EXPECT_EQ(channel0->GetState(), CMusicStream::MS_Playing);

    // Everything stops, a given-back sample still finishing too.
    CSound* finishing = GAudio->CreateSound("hum");
    ASSERT_NE(finishing, nullptr);
    finishing->Play();
    GAudio->ReleaseSound(finishing);
    ASSERT_EQ(GAudio->GetNumReleasedSounds(), 1u);
    GAudio->PlaySample("beep");
    // StopAll also clears the released list at once, so the finishing hum is gone without any
    // OnTick.
    GAudio->StopAll();
    EXPECT_EQ(channel0->GetState(), CMusicStream::MS_Stopped);
    EXPECT_TRUE(AllStopped());
    EXPECT_EQ(GAudio->GetNumReleasedSounds(), 0u);
}

TEST_F(AudioSystemTest, PauseHoldsEverythingAndResumeGoesOn)
{
    CSound* sample = GAudio->PlaySample("hum");
    CSound* created = GAudio->CreateSound("hum");
    ASSERT_TRUE(sample && created);
    created->SetLooping(true);
    created->Play();
    GAudio->PlayMusic("theme", 0);
    CMusicStream* music = GAudio->GetMusicChannel(0);
    ASSERT_TRUE(WaitFor([&] { return music->GetState() == CMusicStream::MS_Playing; }, 2.0));

    GAudio->Pause();
    // A second Pause changes nothing. One Resume below is enough to bring every source back to
    // playing.
    GAudio->Pause(); // once
    EXPECT_TRUE(GAudio->IsPaused());
    EXPECT_EQ(SourceInt(sample->m_Source, AL_SOURCE_STATE), AL_PAUSED);
    EXPECT_EQ(SourceInt(created->m_Source, AL_SOURCE_STATE), AL_PAUSED);
    EXPECT_EQ(music->GetState(), CMusicStream::MS_Paused);
    ALint offset = 0;
    // Two offsets read 0.2 s apart are equal only if the paused source made no progress at all.
    alGetSourcei(sample->m_Source, AL_SAMPLE_OFFSET, &offset);
    Sleep(0.2);
    ALint later = 0;
    alGetSourcei(sample->m_Source, AL_SAMPLE_OFFSET, &later);
    EXPECT_EQ(offset, later);
    // Housekeeping while paused leaves the paused sample its resource.
    GAudio->CleanUpSounds();
    EXPECT_NE(sample->m_Resource, nullptr);

    GAudio->Resume();
    EXPECT_EQ(SourceInt(sample->m_Source, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(SourceInt(created->m_Source, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(music->GetState(), CMusicStream::MS_Playing);
    // Giving the looping sound back stops it, so it does not keep playing into later tests.
    GAudio->ReleaseSound(created);
}

TEST_F(AudioSystemTest, HooksReachTheAudioSystem)
{
    ActionAudio().PlaySound("beep", 0.5f);
    ASSERT_EQ(GAudio->GetPoolSize(), 1u);
    EXPECT_FLOAT_EQ(GAudio->GetSamplePool()[0]->GetGain(), 0.5f);
    // A negative volume comes out as gain 1.0. The pool holds the samples in the order they were
    // played, which is why this one is at index 1.
    ActionAudio().PlaySound("boop", -1.0f);
    EXPECT_FLOAT_EQ(GAudio->GetSamplePool()[1]->GetGain(), 1.0f);

    CNode* loop = ActionAudio().CreateLoopingSound("hum", 1.0f);
    ASSERT_NE(loop, nullptr);
    CSoundNode* node = Cast<CSoundNode>(loop);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->GetSound(), nullptr);
    EXPECT_TRUE(node->GetSound()->IsPlaying());
    // A sample that cannot be loaded gives no node at all, rather than a silent one.
    EXPECT_EQ(ActionAudio().CreateLoopingSound("nothing", 1.0f), nullptr);

    ActionAudio().PlayMusic("theme", false);
    CMusicStream* music = GAudio->GetMusicChannel(0);
    EXPECT_EQ(music->GetTrackName(), "theme");
    // The services hook stops the track that the action hook started on channel 0.
    AudioServices().StopMusic();
    EXPECT_EQ(music->GetState(), CMusicStream::MS_Stopped);

    // Releasing the node gives its looping sound back, so the created count drops to zero.
    // ReleaseDestroyedObjects then frees the node itself.
    loop->Release();
    EXPECT_EQ(GAudio->GetNumCreatedSounds(), 0u);
    CObject::ReleaseDestroyedObjects();
}

// ---------------------------------------------------------------------------------------------------
// Without a device

TEST(AudioWithoutDeviceTest, RunsSilentWithOneLogLine)
{
    CLogCapture log;
    // With its capture folder gone the wave backend cannot open: no device, as on a server.
    const std::string folder = CaptureFolder();
    // Must be undone below. Otherwise every later fixture's SetUp fails on its assert that the
    // device opened.
    std::filesystem::rename(folder, folder + ".away");
    {
        // A local system, not GAudio, so that its destructor runs at the closing brace. That is
        // where the "Released" line checked below is logged.
        CAudioSystem audio;
        EXPECT_FALSE(audio.IsInitialized());
        EXPECT_TRUE(log.Contains("Audio: open default audio device failed ("));
        EXPECT_FALSE(log.Contains("CAudioSystem:Initialized"));
        // Every call must be harmless without a device. Playing and creating give null, and there
        // is no music channel at all.
        EXPECT_EQ(audio.PlaySample("beep"), nullptr);
        EXPECT_EQ(audio.PlaySample3D("beep", Vector3(), 1.0f), nullptr);
        EXPECT_EQ(audio.CreateSound("beep"), nullptr);
        audio.PlayMusic("theme", 0);
        EXPECT_EQ(audio.GetMusicChannel(0), nullptr);
        audio.SetMusicVolume(0.2f);
        audio.Pause();
        audio.Resume();
        audio.StopAll();
        audio.OnTick(0.016f);
    }
    std::filesystem::rename(folder + ".away", folder);
    EXPECT_TRUE(log.Contains("CAudioSystem:Released"));

    // Headless runs do not even ask.
    log.Clear();
    // With the device not wanted, CreateAudioSystem still sets GAudio, but uninitialized. The
    // action hooks then do nothing and give null.
    SetAudioDeviceWanted(false);
    CreateAudioSystem();
    EXPECT_FALSE(GAudio->IsInitialized());
    EXPECT_TRUE(log.Contains("running silent"));
    ActionAudio().PlaySound("beep", 1.0f);
    EXPECT_EQ(ActionAudio().CreateLoopingSound("beep", 1.0f), nullptr);
    DestroyAudioSystem();
    // Restored for the tests that follow. DestroyAudioSystem has already set GAudio back to null.
    SetAudioDeviceWanted(true);
    EXPECT_EQ(GAudio, nullptr);
}
