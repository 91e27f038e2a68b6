#include "tests/app/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>

namespace fs = std::filesystem;

// The real executable, headless, over a user folder of the test's own: the game is plugged in, lays its
// profiles down on a first start, and on a start over a damaged save keeps the damaged bytes aside.
namespace
{
constexpr double kExitSeconds = 120.0; // only matters when something is broken

class GameExecutableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(m_Folder.Root() / "run");
        fs::permissions(m_Folder.Root() / "run", fs::perms::owner_all, fs::perm_options::replace);
    }

    // One headless run of a few frames; its log.
    std::string Run(const char* logName)
    {
        CChildProcess run;
        const CChildProcess::Environment env = {
            {"XDG_RUNTIME_DIR", m_Folder.Path("run")},
            {"XDG_DATA_HOME", m_Folder.Path("data")},
            {"DISPLAY", std::nullopt},
        };
        EXPECT_TRUE(run.Start({SKEINLY_EXECUTABLE, "--headless", "--frames", "5"}, env, m_Folder.Path(logName)));
        std::optional<int> status = run.WaitForExit(kExitSeconds);
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << run.Log();
        return run.Log();
    }

    std::string UserFile(const std::string& name) const { return m_Folder.Path("data/Quillforge/Skeinly/" + name); }

    CTempFolder m_Folder{"skeinly-game-exe"};
};
}

TEST_F(GameExecutableTest, StartsWithTheGameAndKeepsADamagedSaveAside)
{
    std::string log = Run("first.log");
    EXPECT_NE(log.find("Game classes: "), std::string::npos) << log;
    EXPECT_NE(log.find("Profile 1 \"Player 1\" of 4, progress profile1.dat: 1 of 100 levels open"), std::string::npos)
        << log;
    EXPECT_TRUE(fs::exists(UserFile("profiles.dat")));

    m_Folder.Write("data/Quillforge/Skeinly/profile1.dat", "not a save");
    log = Run("second.log");
    EXPECT_NE(log.find("is damaged"), std::string::npos) << log;
    bool keptAside = false;
    for (const auto& entry : fs::directory_iterator(UserFile("")))
        if (entry.path().filename().string().rfind("profile1.dat.corrupt-", 0) == 0)
            keptAside = m_Folder.Read(entry.path().string()) == "not a save";
    EXPECT_TRUE(keptAside);
}
