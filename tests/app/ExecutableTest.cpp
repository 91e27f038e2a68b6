#include "host/host.h"
#include "tests/app/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

// The real executable under the test script's Xvfb. Every run gets private runtime and data folders so
// that a game the developer is playing meanwhile does not count as "already running".

namespace
{
// Deadlines only matter when something is broken; a busy machine just takes longer.
constexpr double kStartSeconds = 120.0;
constexpr double kExitSeconds = 60.0;

class ExecutableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(m_Folder.Root() / "run");
        fs::permissions(m_Folder.Root() / "run", fs::perms::owner_all, fs::perm_options::replace);
        fs::create_directories(m_Folder.Root() / "data");
    }

    CChildProcess::Environment Environment(bool headless) const
    {
        CChildProcess::Environment env = {
            {"XDG_RUNTIME_DIR", m_Folder.Path("run")},
            {"XDG_DATA_HOME", m_Folder.Path("data")},
        };
        if (headless)
            env["DISPLAY"] = std::nullopt;
        return env;
    }

    std::string LogPath(const char* name) const { return m_Folder.Path(name); }

    CTempFolder m_Folder{"skeinly_exe"};
};
}

TEST_F(ExecutableTest, ShowsItsWindowKeepsASecondStartOutAndQuitsOnSigterm)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the X server the test script starts";

    CChildProcess first;
    ASSERT_TRUE(first.Start({SKEINLY_EXECUTABLE}, Environment(false), LogPath("first.log")));
    ASSERT_TRUE(first.WaitForLog("Window shown on the sdl host", kStartSeconds)) << first.Log();
    EXPECT_NE(first.Log().find("with an OpenGL context"), std::string::npos) << first.Log();
    // With the art built beside the executable, the hand cursors are the pictures, not stand-ins.
    if (fs::exists(fs::path(SKEINLY_EXECUTABLE).parent_path() / "data/textures/cursor_open.png"))
    {
        EXPECT_EQ(first.Log().find("using the system cursor"), std::string::npos) << first.Log();
    }

    // A second start while the first runs leaves at once, without a window, and wakes the first.
    CChildProcess second;
    ASSERT_TRUE(second.Start({SKEINLY_EXECUTABLE}, Environment(false), LogPath("second.log")));
    std::optional<int> secondStatus = second.WaitForExit(kExitSeconds);
    EXPECT_EQ(DescribeStatus(secondStatus), "exit code 0") << second.Log();
    EXPECT_NE(second.Log().find("already running"), std::string::npos) << second.Log();
    EXPECT_EQ(second.Log().find("window"), std::string::npos) << second.Log();
    EXPECT_TRUE(first.WaitForLog("another start asked for this window", kExitSeconds)) << first.Log();

    // Let it run its loop for a couple of seconds.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(first.IsRunning()) << first.Log();

    first.Signal(SIGTERM);
    std::optional<int> status = first.WaitForExit(kExitSeconds);
    EXPECT_EQ(DescribeStatus(status), "exit code 0") << first.Log();
    std::string log = first.Log();
    size_t loopEnded = log.find("Main loop ended");
    size_t stopped = log.find("Skeinly stopped");
    EXPECT_NE(loopEnded, std::string::npos) << log;
    EXPECT_NE(stopped, std::string::npos) << log;
    EXPECT_LT(loopEnded, stopped) << log;

    // The lock went with it: the next start runs.
    CInstanceLock lock;
    EXPECT_EQ(lock.Acquire(m_Folder.Path("run")), CInstanceLock::Acquired);
}

TEST_F(ExecutableTest, HeadlessRunsWithoutDisplayOrLockAndQuitsOnSigint)
{
    // A windowed game already holds the lock; a headless run (a tool, a test) does not care.
    CInstanceLock held;
    ASSERT_EQ(held.Acquire(m_Folder.Path("run")), CInstanceLock::Acquired);

    CChildProcess run;
    ASSERT_TRUE(run.Start({SKEINLY_EXECUTABLE, "--headless"}, Environment(true), LogPath("headless.log")));
    ASSERT_TRUE(run.WaitForLog("Window shown on the headless host", kStartSeconds)) << run.Log();
    run.Signal(SIGINT);
    std::optional<int> status = run.WaitForExit(kExitSeconds);
    EXPECT_EQ(DescribeStatus(status), "exit code 0") << run.Log();
    EXPECT_NE(run.Log().find("Skeinly stopped"), std::string::npos) << run.Log();
}
