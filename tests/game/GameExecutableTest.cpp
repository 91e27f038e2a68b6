#include "tests/app/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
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

// A replay plays the level headless through the real game and prints its outcome, the same every run,
// without touching the player's saves;
// a replay that cannot be read stops the game before it starts.
TEST_F(GameExecutableTest, AReplayPlaysItsLevelAndReportsTheSameOutcomeEveryRun)
{
    // The first level's stored solution wins it with three stars; the same level with its berries
    // thrown into the sky fails.
    std::ifstream stored(SKEINLY_SOURCE_DIR "/content/levels/level_a1_f3.solution");
    std::stringstream solution;
    solution << stored.rdbuf();
    ASSERT_FALSE(solution.str().empty());
    m_Folder.Write("win.solution", solution.str());
    m_Folder.Write("miss.solution", "level level_a1_f3\nthrow -5,2.5 pull 0,-0.6\nwait 3.5\nthrow -1,3 pull 0,-0.6\n"
                                    "wait 3.5\nthrow 3,2.5 pull 0,-0.6\nsettle 3\n");
    m_Folder.Write("broken.solution", "level level_a1_f3\nthrow -4,2.5\n");
    auto play = [&](const char* file, const char* logName, int& exitCode) {
        CChildProcess run;
        const CChildProcess::Environment env = {
            {"XDG_RUNTIME_DIR", m_Folder.Path("run")},
            {"XDG_DATA_HOME", m_Folder.Path("data")},
            {"DISPLAY", std::nullopt},
        };
        EXPECT_TRUE(run.Start({SKEINLY_EXECUTABLE, "--replay", m_Folder.Path(file)}, env, m_Folder.Path(logName)));
        std::optional<int> status = run.WaitForExit(kExitSeconds);
        exitCode = status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
        const std::string log = run.Log();
        const size_t at = log.find("replay level_a1_f3:");
        return at == std::string::npos ? log : log.substr(at, log.find('\n', at) - at);
    };
    int first = 0, second = 0, missed = 0, broken = 0;
    const std::string outcome = play("win.solution", "first.log", first);
    EXPECT_EQ(outcome.rfind("replay level_a1_f3: won, score 60, 3 stars", 0), 0u) << outcome;
    EXPECT_EQ(first, 0);
    EXPECT_EQ(play("win.solution", "second.log", second), outcome) << "the same outcome to the tick";
    const std::string miss = play("miss.solution", "miss.log", missed);
    EXPECT_EQ(miss.rfind("replay level_a1_f3: failed, score 0, 0 stars", 0), 0u) << miss;
    EXPECT_EQ(missed, 1) << "only a won level exits 0";
    const std::string error = play("broken.solution", "broken.log", broken);
    EXPECT_EQ(broken, 2);
    EXPECT_NE(error.find("line 2: expected \"throw <x>,<y> pull <dx>,<dy>\""), std::string::npos) << error;
    // Replays play with profiles of their own: the player's saves are never written.
    EXPECT_FALSE(fs::exists(UserFile("profiles.dat")));
    EXPECT_FALSE(fs::exists(UserFile("profile1.dat")));
}
