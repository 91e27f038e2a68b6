// The sound node in a playing world: one-shot samples at intervals (one of several names at random),
// looping sounds that follow the node, volume and fall-off, silencing by state, and the action lines
// that make sounds.
#include "AudioTestSupport.h"

#include "audio/Sound.h"
#include "audio/SoundNode.h"
#include "audio/SoundResource.h"
#include "logic/ActionManager.h"
#include "resources/ResourceManager.h"
#include "scene/Game.h"
#include "scene/Transform.h"
#include "scene/World.h"
#include "tests/support/SceneBuilders.h"

#include <AL/al.h>

#include <memory>
#include <set>

namespace
{
// One game frame of a sixtieth of a second, so Ticks(120) runs two seconds of game time.
constexpr float Step = 1.0f / 60.0f;

// Each test gets a freshly started game and five short sound files; "x,y" has a comma in its name
// so looping mode can be shown to keep the whole text as one file name.
class SoundNodeTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        // Every file holds the same tone, so the tests tell samples apart only by their load keys.
        for (const char* name : {"drip", "plop", "splash", "hum", "x,y"})
            WriteSound(std::string(name) + ".wav", MakeWav16(MakeTone(0.05, 44100, 500, 4000), 44100));
        m_Game = std::make_unique<CGame>();
        // The game is started here, before any node is made, because the tests read m_GameTime and
        // run frames against it.
        m_Game->OnPlay(false);
    }

    void TearDown() override
    {
        // The game goes first so the objects it destroys are released before AudioTest tears the
        // audio down.
        m_Game.reset();
        CObject::ReleaseDestroyedObjects();
        AudioTest::TearDown();
    }

    CSoundNode* MakeSoundNode(const std::string& sample, bool looped)
    {
        // Builds a node the way a level would and adds it to the world, but leaves Setup to the
        // test so it can change the interval or fall-off first.
        CSoundNode* node = CObject::CreateObject<CSoundNode>();
        node->m_Name = CName("Sound");
        node->m_Sample = sample;
        node->m_Looped = looped;
        // The transform is needed before Setup, since the fall-off tests place the node through
        // GetTransform.
        node->CreateTransform();
        AddToWorld({node});
        return node;
    }

    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            RunFrame(*m_Game, Step);
    }

    // Names of the samples the pool has played (the resources attached to its sources).
    static std::set<std::string> PlayedSamples()
    {
        // A set drops order and repeats, so it only shows which names were picked; pool entries
        // without a resource are skipped.
        std::set<std::string> names;
        for (CSound* sound : GAudio->GetSamplePool())
            if (sound->m_Resource)
                names.insert(sound->m_Resource->GetLoadKey());
        return names;
    }

    std::unique_ptr<CGame> m_Game;
};

// Reads one float property of an OpenAL source; the value stays 0 if the query fails.
float SourceFloat(unsigned source, ALenum what)
{
    ALfloat value = 0.0f;
    alGetSourcef(source, what, &value);
    return value;
}
} // namespace

TEST_F(SoundNodeTest, DefaultsAreTheDesignersStartingPoint)
{
    CSoundNode* node = CObject::CreateObject<CSoundNode>();
    EXPECT_EQ(node->m_State, 1);
    EXPECT_EQ(node->m_Sample, "bell");
    EXPECT_EQ(node->m_Volume, 100);
    EXPECT_FALSE(node->m_Looped);
    EXPECT_FLOAT_EQ(node->m_Interval.Min, 2.0f);
    EXPECT_FLOAT_EQ(node->m_Interval.Max, 4.0f);
    EXPECT_FALSE(node->HasFallOff());
    node->Release();
}

TEST_F(SoundNodeTest, IntervalModePicksOneOfTheNamesEachTime)
{
    CSoundNode* node = MakeSoundNode("drip,plop,splash", false);
    // With an interval of 0 to 0.05 s, the first pick lands within that window of the current game
    // time, and two seconds of ticks give dozens of random picks, enough for all three names to
    // appear.
    node->m_Interval = FloatRange{0.0f, 0.05f};
    node->Setup();
    EXPECT_GE(node->GetNextSampleTime(), m_Game->m_GameTime);
    EXPECT_LE(node->GetNextSampleTime(), m_Game->m_GameTime + 0.05f);
    Ticks(120);
    EXPECT_EQ(PlayedSamples(), (std::set<std::string>{"drip.wav", "plop.wav", "splash.wav"}));
    // Interval mode keeps no sound of its own; its samples go through the shared pool.
    EXPECT_EQ(node->GetSound(), nullptr);
}

TEST_F(SoundNodeTest, LoopingModeTakesTheWholeTextAsOneName)
{
    // Looped, the text is not split at the comma: "x,y" loads as the single file "x,y.wav".
    CSoundNode* node = MakeSoundNode("x,y", true);
    node->Setup();
    ASSERT_NE(node->GetSound(), nullptr);
    EXPECT_EQ(node->GetSound()->m_Resource->GetLoadKey(), "x,y.wav");
    EXPECT_TRUE(node->GetSound()->IsPlaying());
    ALint looping = 0;
    alGetSourcei(node->GetSound()->m_Source, AL_LOOPING, &looping);
    EXPECT_EQ(looping, AL_TRUE);
}

TEST_F(SoundNodeTest, VolumeAndFallOff)
{
    // Without fall-off the gain is the node volume times the effects volume: 50 / 100 × 0.8 = 0.4.
    GAudio->SetSoundFXsVolume(0.8f);
    // Interval mode without fall-off: non-positional, scaled by the effects volume.
    CSoundNode* plain = MakeSoundNode("drip", false);
    plain->m_Volume = 50;
    // An interval of {0, 0} plays at once, so one tick is enough to put the sample in the pool.
    plain->m_Interval = FloatRange{0.0f, 0.0f};
    plain->Setup();
    Ticks(1);
    ASSERT_EQ(GAudio->GetPoolSize(), 1u);
    EXPECT_FLOAT_EQ(GAudio->GetSamplePool()[0]->GetGain(), 0.4f);
    // Silencing the first node stops it adding drips; the pool is then searched by key, since a
    // drip may still be in it.
    plain->m_State = 0;
    plain->Setup();

    // With fall-off: positional at the node, its own gain, fading between the two distances.
    CSoundNode* placed = MakeSoundNode("plop", false);
    placed->m_Volume = 50;
    placed->m_Interval = FloatRange{0.0f, 0.0f};
    // With fall-off the gain is 0.5, the node volume alone without the 0.8 effects volume, and the
    // source's reference and maximum distances come from the fall-off range's Min and Max.
    placed->m_FallOff = FloatRange{10.0f, 100.0f};
    placed->GetTransform()->SetPosition(Vector3(7, 0, 0));
    placed->Setup();
    Ticks(2);
    CSound* sound = nullptr;
    for (CSound* pooled : GAudio->GetSamplePool())
        if (pooled->m_Resource && pooled->m_Resource->GetLoadKey() == "plop.wav")
            sound = pooled;
    ASSERT_NE(sound, nullptr);
    EXPECT_FLOAT_EQ(sound->GetGain(), 0.5f);
    EXPECT_FLOAT_EQ(SourceFloat(sound->m_Source, AL_REFERENCE_DISTANCE), 10.0f);
    EXPECT_FLOAT_EQ(SourceFloat(sound->m_Source, AL_MAX_DISTANCE), 100.0f);
    ALfloat position[3] = {};
    alGetSourcefv(sound->m_Source, AL_POSITION, position);
    EXPECT_FLOAT_EQ(position[0], 7.0f);
}

TEST_F(SoundNodeTest, PositionalLoopFollowsTheNodeAndStateZeroReleasesIt)
{
    CSoundNode* node = MakeSoundNode("hum", true);
    // Fall-off makes the loop positional; the position is set after Setup to show that later
    // frames move the source with the node.
    node->m_FallOff = FloatRange{1.0f, 50.0f};
    node->Setup();
    ASSERT_NE(node->GetSound(), nullptr);
    node->GetTransform()->SetPosition(Vector3(4, 5, 0));
    Ticks(2);
    ALfloat position[3] = {};
    alGetSourcefv(node->GetSound()->m_Source, AL_POSITION, position);
    EXPECT_FLOAT_EQ(position[0], 4.0f);
    EXPECT_FLOAT_EQ(position[1], 5.0f);

    // Pause and resume act on the same sound the node holds.
    node->Pause();
    EXPECT_FALSE(node->GetSound()->IsPlaying());
    node->Resume();
    EXPECT_TRUE(node->GetSound()->IsPlaying());

    // State 0 gives the looping sound back at once: the node drops it and both audio-system
    // counters read zero.
    node->OnChangeState(0);
    EXPECT_EQ(node->GetSound(), nullptr);
    EXPECT_EQ(GAudio->GetNumCreatedSounds(), 0u);
    EXPECT_EQ(GAudio->GetNumReleasedSounds(), 0u);
    // Going back to state 1 makes a new looping sound.
    node->OnChangeState(1);
    EXPECT_NE(node->GetSound(), nullptr);

    // Destroying the node gives its sound back.
    node->Destroy();
    // Destroy only marks the node, so destroyed objects are released before the counter is
    // checked.
    CObject::ReleaseDestroyedObjects();
    EXPECT_EQ(GAudio->GetNumCreatedSounds(), 0u);
}

TEST_F(SoundNodeTest, ActionLinesPlaySoundsLoopsAndMusic)
{
    WriteMusic("theme", EncodeOgg(MakeSweep(0.5, 44100, 8000), 44100, 1));
    CppActionManager manager;
    // The queue plays a one-shot drip at volume 50, starts a looping hum as a child named
    // "SL:hum", starts the theme on music channel 0, waits 0.2 s, stops the hum and waits again.
    CNode* runner = manager.AddQueue({"Sound:drip,50", "SoundLoop:hum", "Music:theme,false", "Wait:0.2",
                                      "SoundLoop:hum,stop", "Wait:0.2"},
                                     nullptr, GWorld->GetRootNode());
    ASSERT_NE(runner, nullptr);
    Ticks(2);
    ASSERT_GE(GAudio->GetPoolSize(), 1u);
    EXPECT_FLOAT_EQ(GAudio->GetSamplePool()[0]->GetGain(), 0.5f);
    CSoundNode* loop = Cast<CSoundNode>(runner->FindChildByName("SL:hum"));
    ASSERT_NE(loop, nullptr);
    ASSERT_NE(loop->GetSound(), nullptr);
    EXPECT_TRUE(loop->GetSound()->IsPlaying());
    EXPECT_EQ(GAudio->GetMusicChannel(0)->GetTrackName(), "theme");

    // Twenty frames are about 0.33 s, past the first 0.2 s wait, so the stop line has run and the
    // loop node is gone.
    Ticks(20);
    EXPECT_EQ(runner->FindChildByName("SL:hum"), nullptr);
    EXPECT_EQ(GAudio->GetNumCreatedSounds(), 0u);
    // Runs past the last wait so the queue finishes inside the test.
    Ticks(30);
}
