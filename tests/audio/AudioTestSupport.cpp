/*
 * Sets up one temporary data folder for the whole test binary, with sound, music and capture
 * folders, points OpenAL at the wave capture, and starts the scene services and audio classes
 * once. Each AudioTest builds a file manager over that folder, a resource manager and GAudio, and
 * takes them down again afterwards, emptying the sound and music folders so that no test sees
 * another's files. The free helpers compare a captured 16-bit mix with expected samples.
 * MaxDifference measures the worst sample error at one offset, Align searches a small window of
 * offsets for the best one, and FirstAbove finds where sound begins.
 */
#include "AudioTestSupport.h"

#include "audio/AudioRegistration.h"
#include "audio/AudioStartup.h"
#include "files/FileManager.h"
#include "resources/ResourceManager.h"
#include "tests/support/SceneTestServices.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

namespace
{
// Set in the environment's SetUp and reset in its TearDown. CaptureFolder and every fixture
// dereference it, so they may run only between those two.
std::unique_ptr<CTempFolder> s_Folder;

class CAudioEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        s_Folder = std::make_unique<CTempFolder>("skeinly-audio");
        std::filesystem::create_directories(s_Folder->Root() / "data" / "sounds");
        std::filesystem::create_directories(s_Folder->Root() / "data" / "music");
        std::filesystem::create_directories(CaptureFolder());
        // Before the first OpenAL call of the process: the library reads its configuration once.
        UseWaveCapture(s_Folder->Path("alsoft.conf"), CaptureFolder() + "/mix.wav");
        StartSceneTestServices(3);
        RegisterAudioClasses();
    }

    void TearDown() override
    {
        // Objects waiting for destruction are freed while the scene services they may depend on
        // are still running.
        CObject::ReleaseDestroyedObjects();
        StopSceneTestServices();
        s_Folder.reset();
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new CAudioEnvironment);
} // namespace

std::string CaptureFolder()
{
    return s_Folder->Path("capture");
}

void AudioTest::SetUp()
{
    GFileManager = new CFileManager("data", s_Folder->Root().string());
    GResourceManager = new CResourceManager;
    OpenAudio();
    // An assert in SetUp ends the test here, so no test body runs without an initialized device.
    ASSERT_TRUE(GAudio && GAudio->IsInitialized()) << "the wave backend did not open";
}

void AudioTest::TearDown()
{
    // Also deletes the resource manager. Afterwards only the file manager is left, and it is
    // deleted by hand.
    CloseAudio();
    delete GFileManager;
    GFileManager = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(s_Folder->Root() / "data" / "sounds", ignored);
    std::filesystem::remove_all(s_Folder->Root() / "data" / "music", ignored);
    std::filesystem::create_directories(s_Folder->Root() / "data" / "sounds");
    std::filesystem::create_directories(s_Folder->Root() / "data" / "music");
}

void AudioTest::OpenAudio()
{
    SetAudioDeviceWanted(true);
    CreateAudioSystem();
    m_Opened = std::chrono::steady_clock::now();
    m_Open = true;
}

void AudioTest::CloseAudio()
{
    // CloseAndCapture may already have closed everything, and TearDown then calls this again. The
    // flag makes the second call do nothing.
    if (!m_Open)
        return;
    // As the system does: resources first, then the audio system with its device.
    delete GResourceManager;
    GResourceManager = nullptr;
    DestroyAudioSystem();
    m_Open = false;
}

void AudioTest::WriteSound(const std::string& name, const std::string& bytes)
{
    s_Folder->Write("data/sounds/" + name, bytes);
}

void AudioTest::WriteMusic(const std::string& name, const std::string& bytes)
{
    s_Folder->Write("data/music/" + name + ".ogg", bytes);
}

std::vector<int16_t> AudioTest::CloseAndCapture()
{
    // Closing comes first: as the header says, the capture holds the mix only once the device is
    // closed.
    CloseAudio();
    return ReadCapture(CaptureFolder() + "/mix.wav");
}

double AudioTest::SecondsSinceOpen() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Opened).count();
}

bool AudioTest::WaitFor(const std::function<bool()>& done, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // done is checked before the clock, so a condition that already holds returns true at once.
    // Otherwise it polls every 5 ms until the deadline passes.
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Sleep(0.005);
    }
    return true;
}

void AudioTest::Sleep(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

int MaxDifference(const std::vector<int16_t>& capture, size_t offset, const std::vector<int16_t>& expected,
                  size_t begin, size_t count, double gain)
{
    // Either range running past its vector gives INT_MAX, the worst possible score. Each expected
    // sample is scaled and rounded first, for example 0.4 × 12000 = 4800.
    if (offset + count > capture.size() || begin + count > expected.size())
        return INT_MAX;
    int worst = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const int difference = std::abs(int(capture[offset + i]) - int(std::lround(gain * expected[begin + i])));
        worst = std::max(worst, difference);
    }
    return worst;
}

size_t Align(const std::vector<int16_t>& capture, const std::vector<int16_t>& expected, double gain, size_t from,
             size_t candidates, int& error)
{
    size_t best = from;
    error = INT_MAX;
    // At most 4096 samples are compared per candidate offset, fewer when the expected sound is
    // shorter. The strict < keeps the earliest offset on ties. If every candidate is out of range,
    // error stays INT_MAX and `from` is returned.
    const size_t probe = std::min<size_t>(expected.size(), 4096);
    for (size_t offset = from; offset < from + candidates; ++offset)
    {
        const int difference = MaxDifference(capture, offset, expected, 0, probe, gain);
        if (difference < error)
        {
            error = difference;
            best = offset;
        }
    }
    return best;
}

size_t FirstAbove(const std::vector<int16_t>& capture, size_t from, int threshold)
{
    for (size_t i = from; i < capture.size(); ++i)
        if (std::abs(int(capture[i])) > threshold)
            return i;
    return capture.size();
}
