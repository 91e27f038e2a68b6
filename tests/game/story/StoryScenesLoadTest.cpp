// Every story scene opened by the real executable, drawing offscreen from the loose data: the pictures,
// rigs, templates and fonts they name are all there (no "not found" or "cannot be loaded" line).
#include "tests/app/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace
{
constexpr double kExitSeconds = 120.0; // only matters when something is broken

TEST(StoryScenesLoadTest, EverySceneLoadsWithEverythingItNames)
{
    CTempFolder folder("skeinly-story-scenes");
    fs::create_directories(folder.Root() / "run");
    fs::permissions(folder.Root() / "run", fs::perms::owner_all, fs::perm_options::replace);
    const char* const problems[] = {"Template not found", "PNG: File error", "cannot be loaded", "cannot be opened",
                                    "is damaged", "no such node"};
    for (const char* scene : {"story_main", "story_scene01", "story_scene02", "story_scene03", "story_scene04"})
    {
        SCOPED_TRACE(scene);
        CChildProcess run;
        const CChildProcess::Environment env = {
            {"XDG_RUNTIME_DIR", folder.Path("run")},
            {"XDG_DATA_HOME", folder.Path("data")},
            {"DISPLAY", std::nullopt},
        };
        ASSERT_TRUE(run.Start({SKEINLY_EXECUTABLE, "--scene", scene, "--headless=offscreen", "--loose", "--fixed-step",
                               "--frames", "40"},
                              env, folder.Path(std::string(scene) + ".log")));
        const std::optional<int> status = run.WaitForExit(kExitSeconds);
        const std::string log = run.Log();
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << log;
        // What the game's start-up loads for every scene (up to the profile line) is not the story's to
        // answer for; the scene loads after it.
        const size_t shown = log.find('\n', log.find("Profile 1 "));
        ASSERT_NE(shown, std::string::npos) << log;
        for (const char* problem : problems)
            EXPECT_EQ(log.find(problem, shown), std::string::npos) << problem << " in:\n" << log;
    }
}
} // namespace
