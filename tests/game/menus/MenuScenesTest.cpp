// Every scene the game loads by name, started on its own in the real executable: none may ask for a
// template or a texture the data do not have. Scenes other parts of the game add later join the list
// below; one that is not built yet is left out of the run.
#include "tests/app/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace
{
const char* const kScenes[] = {
    "splash_zeq", "start",          "menu_pc",     "menu_main_pc", "menu_levels",   "tutorial_levels",
    "menu_profiles", "menu_settings_pc", "menu_extras", "menu_morefun", "gameplay", "gameplay_options",
    "bonus_panel", "results",       "scoring_info", "story_main",  "story_scene01", "story_scene02",
    "story_scene03", "story_scene04",
};
const char* const kFaults[] = {"Template not found", "File error", "no button", "Level menu: no"};
}

TEST(MenuScenesTest, EveryNamedSceneLoadsWithoutMissingTemplatesOrTextures)
{
    CTempFolder folder("skeinly-scenes");
    fs::create_directories(folder.Root() / "run");
    fs::permissions(folder.Root() / "run", fs::perms::owner_all, fs::perm_options::replace);
    int loaded = 0;
    for (const char* scene : kScenes)
    {
        if (!fs::exists(fs::path(SKEINLY_DATA_DIR) / "scenes" / (std::string(scene) + ".zip")))
            continue;
        CChildProcess run;
        const CChildProcess::Environment env = {
            {"XDG_RUNTIME_DIR", folder.Path("run")},
            {"XDG_DATA_HOME", folder.Path("data")},
        };
        const std::string log = folder.Path(std::string(scene) + ".log");
        ASSERT_TRUE(run.Start({SKEINLY_EXECUTABLE, "--scene", scene, "--headless=offscreen", "--frames", "20"}, env,
                              log));
        std::optional<int> status = run.WaitForExit(120.0);
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << scene << "\n" << run.Log();
        const std::string text = run.Log();
        for (const char* fault : kFaults)
            EXPECT_EQ(text.find(fault), std::string::npos) << scene << ": \"" << fault << "\"\n" << text;
        ++loaded;
    }
    EXPECT_GE(loaded, 14) << "the menu, level-flow and panel scenes are built";
}
