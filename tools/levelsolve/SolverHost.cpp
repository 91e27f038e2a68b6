/*
 * Hosts the game inside this tool. Run makes a fresh user folder, connects the attempt runner to a
 * CSimulationBridge and starts `work` on its own thread. It then runs the application on the
 * calling thread until the game quits. Afterwards it releases and joins the worker, caches the
 * runner's tick counters in statics and removes the folder. The game's creation hook records every
 * level-table entry's star thresholds for GetThresholds.
 */
#include "tools/levelsolve/SolverHost.h"

#include "app/Application.h"
#include "app/Configuration.h"
#include "app/GameDescription.h"
#include "app/System.h"
#include "core/Check.h"
#include "core/Log.h"
#include "game/app/GameApplication.h"
#include "game/GameRegistration.h"
#include "game/app/GameRenderSetup.h"
#include "game/app/GameSetup.h"
#include "game/progress/GameData.h"
#include "game/progress/LevelEntry.h"
#include "game/replay/AttemptRunner.h"

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace
{
std::string s_UserFolder;

void ConfigureGame(CConfiguration& config)
{
    config.m_IsDesktop = true;
    for (const auto& [from, to] : CGameSetup::DesktopSceneRemaps())
        config.RemapSceneName(from, to);
}

// As the game's own start-up makes it, over the private user folder.
CGame* CreateSolverGame()
{
    const Vector2 landscape = GConfig->GetDeviceResolutionLandscape();
    const CGameSetup::SDeviceClass device = CGameSetup::ClassifyDevice(landscape.x, landscape.y, GConfig->m_PixelsPerInch);
    GConfig->m_PixelsPerInch = device.pixelsPerInch;
    GConfig->m_IsWideScreen = device.wideScreen;
    GConfig->m_NoFrameBuffer = !CGameRenderSetup::Apply();
    CGame* game = CGameSetup::CreateGame(s_UserFolder);
    if (GSystem)
    {
        GSystem->m_NamedValues["%level_background"] = &GGameData->m_BackgroundName;
        GSystem->SetActiveSubsystem(0x20, false);
    }
    return game;
}
}

int CSolverHost::Run(const SOptions& options, const std::function<void(CSimulationBridge&)>& work)
{
    // mkdtemp replaces the trailing XXXXXX in place inside the string's buffer, making the name
    // unique.
    std::string folder = (std::filesystem::temp_directory_path() / "levelsolve-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
    {
        VeskLog(LOG_General, "levelsolve: no private user folder could be made in %s", folder.c_str());
        return 1;
    }
    // The trailing slash lets the game append file names directly.
    s_UserFolder = folder + "/";
    CSimulationBridge bridge;
    // The runner is started before the worker, so the worker's first Play already has someone to
    // answer it.
    CAttemptRunner::Start(&bridge, options.m_Seed);
    std::thread worker([&] {
        work(bridge);
        bridge.Finish();
    });

    ApplicationOptions app;
    app.firstScene = "gameplay";
    app.dataDirectory = options.m_DataFolder;
    app.looseData = options.m_LooseData;
    app.forceHeadless = true;
    app.fixedStep = true;
    app.singleInstance = false;
    GameDescription game;
    game.name = CGameSetup::Name;
    game.version = CGameSetup::Version;
    game.firstScene = "gameplay";
    game.createGame = [] {
        CGame* created = CreateSolverGame();
        // Read here, before the search thread gets its first turn.
        for (const SLevelEntry& entry : GGameData->GetLevelTable().GetLevels())
            s_Thresholds[entry.m_Name] = {entry.m_ThresholdA, entry.m_ThresholdB};
        return created;
    };
    game.registerClasses = &RegisterGameClasses;
    game.installFilterTables = &CGameSetup::InstallFilterTables;
    game.configure = &ConfigureGame;
    const int result = RunApplication(app, &game);

    // If the game stopped without taking the next request, the worker would stay blocked in Play;
    // Close makes it return, so join cannot hang.
    bridge.Close();
    worker.join();
    // The counters are cached before End, so the getters still answer after Run.
    if (CAttemptRunner* runner = CAttemptRunner::Get())
    {
        s_AttemptTicks = runner->GetAttemptTicks();
        s_LoadTicks = runner->GetLoadTicks();
    }
    CAttemptRunner::End();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}

std::pair<int, int> CSolverHost::GetThresholds(const std::string& level)
{
    const auto found = s_Thresholds.find(level);
    // Levels not in the table give {-1, -1}, which Row prints as "-".
    return found == s_Thresholds.end() ? std::make_pair(-1, -1) : found->second;
}

uint64_t CSolverHost::GetAttemptTicks()
{
    const CAttemptRunner* runner = CAttemptRunner::Get();
    return runner ? runner->GetAttemptTicks() : s_AttemptTicks;
}

uint32_t CSolverHost::GetLoadTicks()
{
    const CAttemptRunner* runner = CAttemptRunner::Get();
    return runner ? runner->GetLoadTicks() : s_LoadTicks;
}
