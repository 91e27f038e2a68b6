#include "app/AppWindow.h"
#include "app/Application.h"
#include "app/Configuration.h"
#include "app/GameDescription.h"
#include "app/System.h"
#include "audio/AudioSystem.h"
#include "core/Check.h"
#include "core/Log.h"
#include "game/GameRegistration.h"
#include "game/app/GameApplication.h"
#include "game/app/GameRenderSetup.h"
#include "game/app/GameSetup.h"
#include "game/progress/GameData.h"
#include "game/progress/SettingsHost.h"
#include "game/replay/ReplayRecorder.h"
#include "game/replay/ReplaySession.h"
#include "platform/PlatformIO.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

// The process entry plugs the game into the engine here: the engine's library knows nothing of it.
namespace
{
bool s_KeepWindowed = false; // --windowed wins over the saved window mode and leaves it as it was
bool s_GameRunning = false;  // the game object exists and the window has its first mode

// The player's settings meet the audio system (volumes, switches) and the configuration (window mode).
class CConfigSettingsHost : public ISettingsHost
{
public:
    void ApplySettings(const SPlayerSettings& settings) override
    {
        if (GAudio)
        {
            GAudio->SetMusicVolume(settings.m_MusicVolume);
            GAudio->SetSoundFXsVolume(settings.m_SoundVolume);
            GAudio->DisableMusic(settings.m_MusicOff);
            GAudio->DisableSounds(settings.m_SoundsOff);
        }
        if (!GConfig || s_KeepWindowed)
            return;
        // At start-up the window takes the mode when it is first shown; later (another profile) it switches.
        if (s_GameRunning && GAppWindow && GAppWindow->IsFullScreen() != settings.m_FullScreen)
            GAppWindow->SwitchWindowMode(settings.m_FullScreen);
        GConfig->m_FullScreen = settings.m_FullScreen;
    }
    void GatherSettings(SPlayerSettings& settings) override
    {
        if (GConfig && !s_KeepWindowed)
            settings.m_FullScreen = GConfig->m_FullScreen;
    }
};
CConfigSettingsHost s_SettingsHost;

void RegisterAndListGameClasses()
{
    RegisterGameClasses();
    std::string list;
    for (const std::string& name : GameClassNames())
        list += (list.empty() ? "" : ", ") + name;
    VeskLog(LOG_General, "Game classes: %s", list.c_str());
}

// A replay plays with profiles of its own, so that checking levels never opens levels or adds score
// in the player's saves.
std::string s_ReplayUserFolder;

bool MakeReplayUserFolder()
{
    std::error_code error;
    std::string folder = (std::filesystem::temp_directory_path(error) / "skeinly-replay-XXXXXX").string();
    if (error || !::mkdtemp(folder.data()))
    {
        std::fprintf(stderr, "skeinly: no private user folder for the replay could be made in %s\n", folder.c_str());
        return false;
    }
    s_ReplayUserFolder = folder;
    return true;
}

void ConfigureGame(CConfiguration& config)
{
    config.m_IsDesktop = true;
    for (const auto& [from, to] : CGameSetup::DesktopSceneRemaps())
        config.RemapSceneName(from, to);
}

CGame* CreateGame()
{
    InstallSettingsHost(&s_SettingsHost);
    const Vector2 landscape = GConfig->GetDeviceResolutionLandscape();
    const CGameSetup::SDeviceClass device =
        CGameSetup::ClassifyDevice(landscape.x, landscape.y, GConfig->m_PixelsPerInch);
    GConfig->m_PixelsPerInch = device.pixelsPerInch;
    GConfig->m_IsWideScreen = device.wideScreen;
    GConfig->m_NoFrameBuffer = !CGameRenderSetup::Apply();
    const std::string userFolder =
        !s_ReplayUserFolder.empty() ? s_ReplayUserFolder + "/" : GIO ? GIO->GetDocumentsPath() : std::string();
    CGame* game = CGameSetup::CreateGame(userFolder);
    if (GSystem)
    {
        GSystem->m_NamedValues["%level_background"] = &GGameData->m_BackgroundName;
        GSystem->SetActiveSubsystem(0x20, false);
    }
    s_GameRunning = true;
    if (CReplaySession* replay = CReplaySession::Get())
        replay->SelectLevel();
    return game;
}

// The game's own developer options, taken out before the engine reads the rest:
//   --replay FILE.solution   play a replay headless at the fixed step, print its outcome; exit 0 when won
//                            (with --frames the game runs on to that frame, e.g. for --screenshot)
//   --perturb DX,DY          with --replay: every pull off by that much (world units)
//   --record FOLDER          write every attempt at a level into FOLDER as a replay
bool TakeGameArguments(int& argc, char** argv, ApplicationOptions& options, std::string& error)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        const std::string word = argv[i];
        if ((word == "--replay" || word == "--record" || word == "--perturb") && i + 1 >= argc)
        {
            error = word + " needs a value";
            return false;
        }
        if (word == "--replay")
        {
            if (!CReplaySession::Start(argv[++i], error))
                return false;
            options.forceHeadless = true;
            options.fixedStep = true;
            options.singleInstance = false;
            options.firstScene = "gameplay";
            // Never longer than the replay and a minute more, whatever happens in the level.
            options.quitAfterFrames = CReplaySession::Get()->GetReplay().EndTick() + 3600;
        }
        else if (word == "--perturb")
        {
            float dx = 0.0f, dy = 0.0f;
            char end = 0;
            if (!CReplaySession::Get() || std::sscanf(argv[++i], "%f,%f%c", &dx, &dy, &end) != 2 || !std::isfinite(dx) ||
                !std::isfinite(dy) || std::fabs(dx) > 1.0f || std::fabs(dy) > 1.0f)
            {
                error = "--perturb takes DX,DY (each at most 1 unit) after --replay";
                return false;
            }
            CReplaySession::Get()->Perturb(Vector2(dx, dy));
        }
        else if (word == "--record")
        {
            CReplayRecorder::Start(argv[++i]);
            options.fixedStep = true;
        }
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return true;
}
}

int main(int argc, char** argv)
{
    ApplicationOptions options;
    std::string error;
    ApplicationOptions gameOptions;
    if (!TakeGameArguments(argc, argv, gameOptions, error))
    {
        std::fprintf(stderr, "skeinly: %s\n", error.c_str());
        return 2;
    }
    if (!ParseApplicationArguments(argc, argv, options, error))
    {
        std::fprintf(stderr, "skeinly: %s\n%s", error.c_str(), ApplicationUsage());
        return 2;
    }
    s_KeepWindowed = options.forceWindowed;
    GameDescription game;
    game.name = CGameSetup::Name;
    game.version = CGameSetup::Version;
    game.firstScene = CGameSetup::FirstScene;
    game.createGame = &CreateGame;
    game.registerClasses = &RegisterAndListGameClasses;
    game.installFilterTables = &CGameSetup::InstallFilterTables;
    game.configure = &ConfigureGame;
    if (CReplaySession::Get())
    {
        // Headless unless a picture was asked for (--headless=offscreen with --frames and --screenshot).
        options.forceHeadless = true;
        options.fixedStep = true;
        options.singleInstance = false;
        options.firstScene = gameOptions.firstScene;
        if (!options.quitAfterFrames)
            options.quitAfterFrames = gameOptions.quitAfterFrames;
        else
            CReplaySession::Get()->SetQuitOnOutcome(false);
    }
    if (CReplayRecorder::Get())
        options.fixedStep = true;
    if (CReplaySession::Get() && !MakeReplayUserFolder())
        return 1;
    int result = RunApplication(options, &game);
    if (!s_ReplayUserFolder.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all(s_ReplayUserFolder, ignored);
    }
    InstallSettingsHost(nullptr);
    CReplayRecorder::End();
    if (CReplaySession* replay = CReplaySession::Get())
    {
        if (result == 0)
            result = replay->GetOutcome().m_Result == CReplaySession::SOutcome::Won ? 0 : 1;
        if (!replay->IsDone())
            std::printf("%s\n", replay->Describe().c_str());
        CReplaySession::End();
    }
    return result;
}
