#include "app/Application.h"

#include "app/AppWindow.h"
#include "app/Configuration.h"
#include "app/app_internal.h"
#include "app/host.h"
#include "app/platform/PlatformClock.h"
#include "app/platform/PlatformIO.h"
#include "core/ErrorSystem.h"
#include "core/Log.h"
#include "core/Name.h"
#include "core/RandomGenerator.h"

#include <clocale>
#include <cstdlib>
#include <locale>
#include <utility>
#include <vector>

namespace
{
// The services that exist so far, created in the engine's start-up order and deleted in its
// shutdown order. The system object takes this over once the window and renderer exist.
void StartServices()
{
    std::setlocale(LC_NUMERIC, "C");
    std::locale::global(std::locale::classic());
    GNames = new CNamesMap;
    GLog = new CDebuggerOutput;
    GClock = new CPlatformClock;
    GIO = new CPlatformIO;
    GError = new IErrorSystem;
    GRand = new RandomGenerator(int(uint32_t(GClock->GetTicks())));
}

void StopServices()
{
    delete GRand;
    GRand = nullptr;
    delete GError;
    GError = nullptr;
    delete GNames;
    GNames = nullptr;
    delete GLog;
    GLog = nullptr;
    delete GClock;
    GClock = nullptr;
    delete GIO;
    GIO = nullptr;
}

// Stands in for the system object until it exists: keeps the pointer position, hands queued global
// messages to the window on the next tick as the game will, and clears the frame.
class CShellClient : public IAppWindowClient
{
public:
    explicit CShellClient(IHost& host)
    {
        // PLACEHOLDER until the renderer exists: the only GL outside the driver, and it leaves with it.
        m_ClearColor = reinterpret_cast<ClearColorFn>(host.GetProcAddress("glClearColor"));
        m_Clear = reinterpret_cast<ClearFn>(host.GetProcAddress("glClear"));
    }

    void OnTick() override
    {
        std::vector<std::pair<std::string, unsigned>> messages;
        messages.swap(m_Messages);
        for (const auto& message : messages)
            if (GAppWindow)
                GAppWindow->OnGlobalMessage(message.first, message.second);

        if (m_ClearColor && m_Clear)
        {
            m_ClearColor(0.08f, 0.10f, 0.12f, 1.0f);
            m_Clear(0x4000);  // GL_COLOR_BUFFER_BIT
        }
    }

    // Nothing consumes input yet.
    void RaiseInputEvent(const InputEvent&) override {}
    void SetMousePosition(const Vector3& position) override { m_MousePos = position; }
    Vector3 GetMousePosition() const override { return m_MousePos; }
    void SendGlobalMessage(const std::string& message, unsigned value) override
    {
        m_Messages.emplace_back(message, value);
    }
    void OnActivate(bool active) override { AppLog("Application %s", active ? "active" : "inactive"); }

private:
    using ClearColorFn = void (*)(float, float, float, float);
    using ClearFn = void (*)(unsigned);
    ClearColorFn m_ClearColor = nullptr;
    ClearFn m_Clear = nullptr;
    Vector3 m_MousePos;
    std::vector<std::pair<std::string, unsigned>> m_Messages;
};

// The game's configuration hook: name and version for the title.
void ConfigureGame()
{
    if (!GConfig)
        GConfig = new CConfiguration;
    GConfig->m_GameName = "Skeinly";
    GConfig->m_GameVersion = "1.0.0";
}

void RunWindow(IHost& host)
{
    CAppWindow window(host);
    GAppWindow = &window;
    window.ComputeWindowSize();
    ConfigureGame();
    GConfig->m_IsDesktop = true;
    if (!window.CreateAppWindow())
        return;

    CShellClient client(host);
    window.SetClient(&client);
    window.Initialize();
    if (GConfig->m_FullScreen)
        window.SwitchWindowMode(true);
    else
    {
        host.ShowWindow();
        host.RaiseWindow();
    }
    AppLog("Window shown on the %s host: client %u x %u, screen %u x %u, %s", host.GetName(),
           window.GetClientWidth(), window.GetClientHeight(), window.GetScreenWidth(), window.GetScreenHeight(),
           window.IsFullScreen() ? "full screen" : "windowed");

    window.Run();
    AppLog("Main loop ended; shutting down");
    window.SetClient(nullptr);
}
}

int RunApplication()
{
    StartServices();
    GLog->Log(LOG_General, "Skeinly 1.0.0 started %s", GClock->GetTimeStampStr(false));
    std::string documents = GIO->GetDocumentsPath();
    GLog->Log(LOG_General, "User folder: %s", documents.empty() ? "(none)" : documents.c_str());

    // Developer setting: tests and tools run the shell without a window.
    EHostKind kind = ChooseHostKind(std::getenv("SKEINLY_HEADLESS"));
    // Before the lock: a second start signals the holder as soon as it sees the lock.
    InstallHostSignalHandlers();

    CInstanceLock instance;
    if (kind == EHostKind::Window)
    {
        std::string folder = CInstanceLock::DefaultFolder();
        if (instance.Acquire(folder) == CInstanceLock::AlreadyRunning)
        {
            bool told = CInstanceLock::RequestRaise(folder);
            GLog->Log(LOG_General, "Skeinly is already running%s; this start exits",
                      told ? " (asked it to come to the front)" : "");
            StopServices();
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
        RunWindow(*host);
    }
    delete GConfig;
    GConfig = nullptr;
    instance.Release();
    GLog->Log(LOG_General, "Skeinly stopped");
    StopServices();
    return 0;
}
