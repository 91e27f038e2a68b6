#include "app/AppWindow.h"
#include "app/Application.h"
#include "app/Configuration.h"
#include "app/GameDescription.h"
#include "app/System.h"
#include "core/Check.h"
#include "core/Log.h"
#include "game/GameRegistration.h"
#include "game/app/GameApplication.h"
#include "game/app/GameRenderSetup.h"
#include "game/app/GameSetup.h"
#include "game/progress/GameData.h"
#include "game/progress/SettingsHost.h"
#include "platform/PlatformIO.h"

#include <cstdio>
#include <string>

// The process entry plugs the game into the engine here: the engine's library knows nothing of it.
namespace
{
bool s_KeepWindowed = false; // --windowed wins over the saved window mode and leaves it as it was
bool s_GameRunning = false;  // the game object exists and the window has its first mode

// The player's settings meet the configuration (window mode); sound joins when the audio layer does.
class CConfigSettingsHost : public ISettingsHost
{
public:
    void ApplySettings(const SPlayerSettings& settings) override
    {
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
    CGame* game = CGameSetup::CreateGame(GIO ? GIO->GetDocumentsPath() : std::string());
    if (GSystem)
    {
        GSystem->m_NamedValues["%level_background"] = &GGameData->m_BackgroundName;
        GSystem->SetActiveSubsystem(0x20, false);
    }
    s_GameRunning = true;
    return game;
}
}

int main(int argc, char** argv)
{
    ApplicationOptions options;
    std::string error;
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
    int result = RunApplication(options, &game);
    InstallSettingsHost(nullptr);
    return result;
}
