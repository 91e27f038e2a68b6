#include "app/Application.h"

#include "app/AppWindow.h"
#include "app/EngineClient.h"
#include "app/System.h"
#include "app/Configuration.h"
#include "app/CursorPictures.h"
#include "app/GameDescription.h"
#include "app/GuiSystemModules.h"
#include "audio/AudioStartup.h"
#include "core/Check.h"
#include "host/host.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformIO.h"
#include "core/Log.h"
#include "files/FileManager.h"
#include "reflection/EngineCore.h"
#include "resources/FrameCounter.h"
#include "resources/Image.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"
#include "scene/GameWithInput.h"
#include "scene/World.h"
#include "scene/WorldServices.h"

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
// The services the process entry needs before the window (log, clock, instance lock), started through the
// engine's core start-up without the registry. The system object adopts them; they end after the entry's
// last log line.
EngineCoreOptions EntryServices()
{
    EngineCoreOptions options;
    options.random = false;
    options.typeRegistry = false;
    return options;
}

void* HostGLLookup(const char* name, void* host) { return static_cast<IHost*>(host)->GetProcAddress(name); }

// The first scene: the caller's (a developer's --scene) or the game's.
std::string FirstSceneName(const ApplicationOptions& options, const GameDescription& game)
{
    return options.firstScene.empty() ? game.firstScene : options.firstScene;
}

// Name and version for the title, then the game's own settings.
void ConfigureGame(const GameDescription& game)
{
    if (!GConfig)
        GConfig = new CConfiguration;
    GConfig->m_GameName = game.name;
    GConfig->m_GameVersion = game.version;
    if (game.configure)
        game.configure(*GConfig);
}

// Scene names become file names below the data folder: nothing that could climb out of it.
bool IsSafeSceneName(const std::string& name)
{
    if (name.empty() || name.size() > 128)
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
            return false;
    return true;
}

bool ParseFrameCount(const std::string& text, unsigned& frames)
{
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end || value <= 0 || value > 100000)
        return false;
    frames = unsigned(value);
    return true;
}

// The window's initialisation once the system exists: device facts, the standard passes, the
// full-screen pass, the game and its first scene.
// False, with a log line, when there is nothing to run.
bool StartEngine(CAppWindow& window, CEngineClient& client, const ApplicationOptions& options,
                 const GameDescription& game)
{
    if (!options.dataDirectory.empty())
    {
        std::string folder = options.dataDirectory;
        if (folder.back() != '/')
            folder += '/';
        GFileManager->SetDataDirectory(folder);
        VeskLog(LOG_General, "Data folder: %s", folder.c_str());
    }
    if (!CSystem::HasGameData())
    {
        VeskLog(LOG_General, "No game data: %sdata/data.pack is missing or damaged and %s holds no loose data; "
                "rebuild or reinstall the game",
                GFileManager->GetAppDirectory().c_str(), GFileManager->GetDataDirectory().c_str());
        return false;
    }
    window.Initialize(); // device facts into GConfig and the title
    GSystem->Initialize();
    if (CTexture* side = GResourceManager->GetResource<CTexture>("side"))
        side->SetFlag(CResource::RF_Permanent);
    client.CreateFullScreenPass(window.GetScreenWidth(), window.GetScreenHeight());
    window.Initialize(); // now the viewports exist: aim them at the client area
    if (!GGame)
    {
        if (game.createGame)
            game.createGame(); // publishes GGame and GWorld
        else
            new CGameWithInput;
    }
    GWorld->CacheTemplates();
    GWorld->m_ViewPosition = Vector3(0.0f, 0.0f, 15.0f);
    if (!options.debugOverlays)
        GWorld->RemoveViewFilter(4);
    GWorld->Load(FirstSceneName(options, game));
    if (options.debugOverlays)
        ConsoleServices().Print("Debug overlays on: " + FirstSceneName(options, game));
    GSystem->StartGame();
    client.ConnectEvents();
    return true;
}

// The icon lies beside the packs, not in them: the desktop's menus show the same picture.
void SetWindowIcon(IHost& host)
{
    const std::string path = GFileManager->GetAppDirectory() + "data/icon.png";
    if (!GFileManager->ExistFile(path))
        return;
    Image icon;
    if (icon.Load(path.c_str()) && icon.GetFormat() == IF_RGBA)
        host.SetIcon(icon.GetData(), icon.GetWidth(), icon.GetHeight());
    else
        VeskLog(LOG_General, "Window icon %s is not an RGBA picture; the window keeps the default icon", path.c_str());
}

// False when there is no game data to run.
bool RunWindow(IHost& host, const ApplicationOptions& options, const GameDescription& game)
{
    CAppWindow window(host);
    GAppWindow = &window;
    window.ComputeWindowSize();
    ConfigureGame(game);
    GConfig->m_IsDesktop = true;
    GConfig->m_GameVersion += options.titleSuffix;
    if (options.forceWindowed)
        GConfig->m_FullScreen = false;
    if (!window.CreateAppWindow())
        return true; // the host said why

    InstallGuiSystemModules(); // fonts and the console take their places in the system's start-up
    CSystem::s_LooseData = options.looseData;
    auto system = std::make_unique<CSystem>(&HostGLLookup, &host, &game); // every service, in its G-pointer
    if (options.fixedStep)
        system->SetTimeSource([] { return double(GFrameNr) / 60.0; });
    auto client = std::make_unique<CEngineClient>(window);
    window.SetClient(client.get());
    window.SetViewportListener(client.get());
    if (!StartEngine(window, *client, options, game))
    {
        window.SetClient(nullptr);
        window.SetViewportListener(nullptr);
        client.reset();
        system.reset();
        GAppWindow = nullptr;
        return false;
    }
    SetWindowIcon(host);
    // Read through the engine's files once they know the packs: the hands come from the texture pack.
    HandCursorPicturesToHost(host);
    if (options.quitAfterFrames)
        client->QuitAfterFrames(options.quitAfterFrames, options.screenshotPath);
    // Without a window and with game time counted in frames nothing needs the frames spread out.
    window.SetUnpaced(options.forceHeadless && options.fixedStep);

    if (GConfig->m_FullScreen)
        window.SwitchWindowMode(true);
    else
    {
        host.ShowWindow();
        host.RaiseWindow();
    }
    VeskLog(LOG_General, "Window shown on the %s host: client %u x %u, screen %u x %u, %s", host.GetName(), window.GetClientWidth(),
           window.GetClientHeight(), window.GetScreenWidth(), window.GetScreenHeight(),
           window.IsFullScreen() ? "full screen" : "windowed");

    window.Run();
    VeskLog(LOG_General, "Main loop ended; shutting down");
    window.SetClient(nullptr);
    window.SetViewportListener(nullptr);
    // The full-screen viewport goes first, then the system with every service.
    client.reset();
    system.reset();
    GAppWindow = nullptr;
    return true;
}
}

bool ParseApplicationArguments(int argc, const char* const* argv, ApplicationOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i] ? argv[i] : "";
        std::string value;
        bool inlineValue = false;
        if (arg.rfind("--", 0) == 0)
        {
            size_t equals = arg.find('=');
            if (equals != std::string::npos)
            {
                value = arg.substr(equals + 1);
                arg.resize(equals);
                inlineValue = true;
            }
        }
        // The value of an option that needs one: after "=" or as the next argument.
        auto takeValue = [&]() -> bool {
            if (inlineValue)
                return true;
            if (i + 1 >= argc || !argv[i + 1])
                return false;
            value = argv[++i];
            return true;
        };
        if (arg == "--scene")
        {
            if (!takeValue() || !IsSafeSceneName(value))
            {
                error = "--scene takes a scene name of letters, digits, '_' and '-'";
                return false;
            }
            options.firstScene = value;
        }
        else if (arg == "--headless")
        {
            EHostKind kind = ChooseHostKind(inlineValue ? value.c_str() : "1");
            options.forceHeadless = kind != EHostKind::Window;
            options.headlessPixels = kind == EHostKind::HeadlessOffscreen;
        }
        else if (arg == "--windowed" && !inlineValue)
            options.forceWindowed = true;
        else if (arg == "--overlays" && !inlineValue)
            options.debugOverlays = true;
        else if (arg == "--loose" && !inlineValue)
            options.looseData = true;
        else if (arg == "--fixed-step" && !inlineValue)
            options.fixedStep = true;
        else if (arg == "--data")
        {
            if (!takeValue() || value.empty())
            {
                error = "--data takes a folder";
                return false;
            }
            options.dataDirectory = value;
        }
        else if (arg == "--frames")
        {
            if (!takeValue() || !ParseFrameCount(value, options.quitAfterFrames))
            {
                error = "--frames takes a number from 1 to 100000";
                return false;
            }
        }
        else if (arg == "--screenshot")
        {
            if (!takeValue() || value.empty())
            {
                error = "--screenshot takes a file name";
                return false;
            }
            options.screenshotPath = value;
        }
        else
        {
            error = "unknown argument '" + std::string(argv[i] ? argv[i] : "") + "'";
            return false;
        }
    }
    if (!options.screenshotPath.empty() && !options.quitAfterFrames)
        options.quitAfterFrames = 30;
    return true;
}

const char* ApplicationUsage()
{
    return "usage: skeinly [--scene NAME] [--headless[=offscreen]] [--windowed] [--overlays] [--data FOLDER]\n"
           "               [--loose] [--fixed-step] [--frames N] [--screenshot FILE.png]\n";
}

int RunApplication(const ApplicationOptions& options, const GameDescription* gameDescription)
{
    const GameDescription defaults;
    const GameDescription& game = gameDescription ? *gameDescription : defaults;
    CEngineCore services(EntryServices());
    GLog->Log(LOG_General, "%s %s started %s", game.name.c_str(), game.version.c_str(), GClock->GetTimeStampStr(false));
    std::string documents = GIO->GetDocumentsPath();
    GLog->Log(LOG_General, "User folder: %s", documents.empty() ? "(none)" : documents.c_str());

    // Developers, tests and tools run the shell without a window.
    EHostKind kind = EHostKind::Window;
    if (options.forceHeadless)
        kind = options.headlessPixels ? EHostKind::HeadlessOffscreen : EHostKind::Headless;
    // Before the lock: a second start signals the holder as soon as it sees the lock.
    InstallHostSignalHandlers();

    CInstanceLock instance;
    if (kind == EHostKind::Window && options.singleInstance)
    {
        std::string folder = CInstanceLock::DefaultFolder();
        if (instance.Acquire(folder) == CInstanceLock::AlreadyRunning)
        {
            bool told = CInstanceLock::RequestRaise(folder);
            GLog->Log(LOG_General, "%s is already running%s; this start exits", game.name.c_str(),
                      told ? " (asked it to come to the front)" : "");
            return 0;
        }
    }

    // Headless runs are silent without asking for a sound device.
    SetAudioDeviceWanted(kind == EHostKind::Window);
    bool started = true;
    {
        std::unique_ptr<IHost> host;
        if (kind == EHostKind::Window)
            host = CreateSDLHost();
        else
        {
            HeadlessHostOptions options;
            options.pixels = kind == EHostKind::HeadlessOffscreen;
            host = CreateHeadlessHost(options);
        }
        started = RunWindow(*host, options, game);
    }
    // The system object deleted the configuration and the services it took over.
    delete GConfig;
    GConfig = nullptr;
    instance.Release();
    GLog->Log(LOG_General, "%s stopped", game.name.c_str());
    return started ? 0 : 1;
}
