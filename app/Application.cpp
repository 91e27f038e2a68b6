#include "app/Application.h"

#include "app/AppWindow.h"
#include "app/EngineClient.h"
#include "app/System.h"
#include "app/Configuration.h"
#include "core/Check.h"
#include "host/host.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformIO.h"
#include "core/Log.h"
#include "files/FileManager.h"
#include "reflection/EngineCore.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"
#include "scene/GameWithInput.h"
#include "scene/World.h"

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

// The first scene: the caller's, a developer's choice from SKEINLY_SCENE, or the splash.
std::string FirstSceneName(const ApplicationOptions& options)
{
    if (!options.firstScene.empty())
        return options.firstScene;
    const char* scene = std::getenv("SKEINLY_SCENE");
    return scene && *scene ? scene : "splash_zeq";
}

// The game's configuration hook: name and version for the title.
void ConfigureGame()
{
    if (!GConfig)
        GConfig = new CConfiguration;
    GConfig->m_GameName = "Skeinly";
    GConfig->m_GameVersion = "1.0.0";
}

// The window's initialisation once the system exists: device facts, the standard passes, the
// full-screen pass, the game and its first scene.
void StartEngine(CAppWindow& window, CEngineClient& client, const ApplicationOptions& options)
{
    if (!options.dataDirectory.empty())
    {
        std::string folder = options.dataDirectory;
        if (folder.back() != '/')
            folder += '/';
        GFileManager->SetDataDirectory(folder);
        VeskLog(LOG_General, "Data folder: %s", folder.c_str());
    }
    window.Initialize(); // device facts into GConfig and the title
    GSystem->Initialize();
    if (CTexture* side = GResourceManager->GetResource<CTexture>("side"))
        side->SetFlag(CResource::RF_Permanent);
    client.CreateFullScreenPass(window.GetScreenWidth(), window.GetScreenHeight());
    window.Initialize(); // now the viewports exist: aim them at the client area
    if (!GGame)
        new CGameWithInput;
    GWorld->CacheTemplates();
    GWorld->m_ViewPosition = Vector3(0.0f, 0.0f, 15.0f);
    GWorld->RemoveViewFilter(4);
    GWorld->Load(FirstSceneName(options));
    GSystem->StartGame();
    client.ConnectEvents();
}

void RunWindow(IHost& host, const ApplicationOptions& options)
{
    CAppWindow window(host);
    GAppWindow = &window;
    window.ComputeWindowSize();
    ConfigureGame();
    GConfig->m_IsDesktop = true;
    GConfig->m_GameVersion += options.titleSuffix;
    if (options.forceWindowed)
        GConfig->m_FullScreen = false;
    if (!window.CreateAppWindow())
        return;

    auto system = std::make_unique<CSystem>(&HostGLLookup, &host); // every service, in its G-pointer
    auto client = std::make_unique<CEngineClient>(window);
    window.SetClient(client.get());
    window.SetViewportListener(client.get());
    StartEngine(window, *client, options);
    if (options.quitAfterFrames)
        client->QuitAfterFrames(options.quitAfterFrames, options.screenshotPath);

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
}
}

int RunApplication(const ApplicationOptions& options)
{
    CEngineCore services(EntryServices());
    GLog->Log(LOG_General, "Skeinly 1.0.0 started %s", GClock->GetTimeStampStr(false));
    std::string documents = GIO->GetDocumentsPath();
    GLog->Log(LOG_General, "User folder: %s", documents.empty() ? "(none)" : documents.c_str());

    // Developer setting: tests and tools run the shell without a window.
    EHostKind kind = ChooseHostKind(std::getenv("SKEINLY_HEADLESS"));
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
            GLog->Log(LOG_General, "Skeinly is already running%s; this start exits",
                      told ? " (asked it to come to the front)" : "");
            return 0;
        }
    }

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
        RunWindow(*host, options);
    }
    // The system object deleted the configuration and the services it took over.
    delete GConfig;
    GConfig = nullptr;
    instance.Release();
    GLog->Log(LOG_General, "Skeinly stopped");
    return 0;
}
