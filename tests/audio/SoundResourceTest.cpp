// Sound resources load through the resource manager into OpenAL buffers; damaged, unsupported and
// missing files give their log line and no resource.
#include "AudioTestSupport.h"

#include "audio/Sound.h"
#include "audio/SoundResourceOGG.h"
#include "audio/SoundResourceWAV.h"
#include "resources/ResourceManager.h"

#include <AL/al.h>

namespace
{
class SoundResourceTest : public AudioTest
{
};

ALint BufferValue(unsigned buffer, ALenum what)
{
    ALint value = 0;
    alGetBufferi(buffer, what, &value);
    return value;
}
} // namespace

TEST_F(SoundResourceTest, WavLoadsIntoABufferOfItsFormat)
{
    WriteSound("mono.wav", MakeWav16(MakeTone(0.1, 22050, 440, 8000), 22050));
    WriteSound("stereo.wav", MakeWav16(MakeTone(0.1, 44100, 440, 8000, 2), 44100, 2));
    CSoundResource* mono = GResourceManager->GetResource<CSoundResourceWAV>("mono.wav");
    CSoundResource* stereo = GResourceManager->GetResource<CSoundResourceWAV>("stereo.wav");
    ASSERT_TRUE(mono && stereo);
    EXPECT_EQ(mono->GetFormat(), AL_FORMAT_MONO16);
    EXPECT_EQ(stereo->GetFormat(), AL_FORMAT_STEREO16);
    EXPECT_EQ(BufferValue(mono->GetBufferID(), AL_FREQUENCY), 22050);
    EXPECT_EQ(BufferValue(mono->GetBufferID(), AL_SIZE), 2205 * 2);
    EXPECT_EQ(BufferValue(stereo->GetBufferID(), AL_CHANNELS), 2);
}

TEST_F(SoundResourceTest, BadWavFilesAreRefusedWithTheFormatMessage)
{
    SWavLayout deep;
    deep.bitsPerSample = 24;
    deep.samples.assign(300, 1);
    SWavLayout compressed = deep;
    compressed.bitsPerSample = 16;
    compressed.formatTag = 2;
    SWavLayout beyond = compressed;
    beyond.formatTag = 1;
    beyond.dataSizeDelta = 1000;
    SWavLayout listFirst = beyond;
    listFirst.dataSizeDelta = 0;
    listFirst.dataId = "LIST";
    const std::pair<const char*, std::string> files[] = {
        {"deep.wav", MakeWav(deep)},
        {"compressed.wav", MakeWav(compressed)},
        {"beyond.wav", MakeWav(beyond)},
        {"list.wav", MakeWav(listFirst)},
        {"empty.wav", std::string()},
        {"text.wav", std::string("this is not a sound at all, only some words that are long enough")},
    };
    for (const auto& [name, bytes] : files)
    {
        WriteSound(name, bytes);
        m_Log.Clear();
        EXPECT_EQ(GResourceManager->GetResource<CSoundResourceWAV>(name), nullptr) << name;
        EXPECT_TRUE(m_Log.HasLine(LOG_General, "SoundWAV: incorrect WAV format")) << name;
        // Nothing is kept, so nothing half-made can be played later.
        EXPECT_EQ(GResourceManager->FindResource(name), nullptr) << name;
    }
    m_Log.Clear();
    EXPECT_EQ(GResourceManager->GetResource<CSoundResourceWAV>("missing.wav"), nullptr);
    EXPECT_TRUE(m_Log.Contains("cannot be opened"));
}

TEST_F(SoundResourceTest, OggDecodesWholeAndBadOggIsRefused)
{
    const std::vector<int16_t> tone = MakeTone(0.5, 44100, 330, 9000);
    const std::string ogg = EncodeOgg(tone, 44100, 1);
    ASSERT_FALSE(ogg.empty());
    WriteSound("chime.ogg", ogg);
    CSoundResource* chime = GResourceManager->GetResource<CSoundResourceOGG>("chime");
    ASSERT_NE(chime, nullptr);
    EXPECT_EQ(chime->GetFormat(), AL_FORMAT_MONO16);
    EXPECT_EQ(size_t(BufferValue(chime->GetBufferID(), AL_SIZE)), DecodeOgg(ogg).size() * 2);

    WriteSound("noise.ogg", std::string(5000, 'x'));
    m_Log.Clear();
    EXPECT_EQ(GResourceManager->GetResource<CSoundResourceOGG>("noise"), nullptr);
    EXPECT_TRUE(m_Log.HasLine(LOG_General, "SoundOGG: wrong file signature"));

    // Cut inside the headers: the decoder refuses it. Cut inside the audio: what is there loads or the
    // decoding error is reported; either way no crash and no half resource.
    for (size_t cut : {size_t(60), ogg.size() / 2, ogg.size() - 7})
    {
        WriteSound("cut.ogg", ogg.substr(0, cut));
        m_Log.Clear();
        CSoundResource* resource = GResourceManager->GetResource<CSoundResourceOGG>("cut");
        if (resource)
            EXPECT_NE(resource->GetBufferID(), 0u);
        else
            EXPECT_TRUE(m_Log.Contains("SoundOGG:")) << "cut at " << cut;
        GResourceManager->ReleaseResource("cut");
    }
}

TEST_F(SoundResourceTest, ReleasingTheResourceDeletesItsBuffer)
{
    WriteSound("tick.wav", MakeWav16(MakeTone(0.05, 44100, 1000, 5000), 44100));
    CSoundResource* tick = GResourceManager->GetResource<CSoundResourceWAV>("tick.wav");
    ASSERT_NE(tick, nullptr);
    const unsigned buffer = tick->GetBufferID();
    ASSERT_TRUE(alIsBuffer(buffer));
    GResourceManager->ReleaseResource("tick.wav");
    EXPECT_FALSE(alIsBuffer(buffer));
}

TEST_F(SoundResourceTest, ReleasedWhilePlayingTheSourcesLetGo)
{
    // Regression: the pool kept pointing at a released resource and gave a count back to freed memory
    // when it stopped (the system releases resources before it deletes the audio system).
    WriteSound("long.wav", MakeWav16(MakeTone(1.0, 44100, 300, 5000), 44100));
    CSound* sample = GAudio->PlaySample("long");
    CSound* created = GAudio->CreateSound("long");
    ASSERT_TRUE(sample && created);
    created->Play();
    const unsigned buffer = sample->m_Resource->GetBufferID();
    GResourceManager->ReleaseResource("long.wav");
    EXPECT_EQ(sample->m_Resource, nullptr);
    EXPECT_EQ(created->m_Resource, nullptr);
    EXPECT_TRUE(sample->IsStopped());
    // The buffer really went, nothing held on to it.
    EXPECT_FALSE(alIsBuffer(buffer));
    GAudio->StopAll();
    GAudio->ReleaseSound(created);
    // Asked for again, the sample loads anew.
    EXPECT_NE(GAudio->PlaySample("long"), nullptr);
}
