/*
 * Drives the real SDL host and CAppWindow between window and full screen on a private Xvfb server,
 * once with evilwm managing it and once with no window manager. StartDisplay launches Xvfb through
 * CChildProcess, reads the display number it reports on a pipe and optionally starts evilwm there;
 * each test then points DISPLAY at it, and TearDown restores DISPLAY and deletes GConfig. Each
 * switch is checked by pumping window messages in ClientBecomes until the host's client rect is
 * the whole 1280 x 1024 screen or the 1024 x 768 window, then reading the mode flag, GConfig, the
 * client's message count and the last layout.
 */
#include "app/AppWindow.h"
#include "app/Configuration.h"
#include "tests/app/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <poll.h>

namespace fs = std::filesystem;

// These tests bring up their own X server (so no other test's windows are affected), one with evilwm
// on it and one with no window manager at all, where the host must cover the screen by itself, and
// drive the real SDL host through the window's mode switch. Without Xvfb (or evilwm) they skip.

namespace
{
// Returns the first executable match across the colon-separated PATH folders, or the empty string;
// with PATH unset it searches "/usr/bin:/bin". For "/a:/b" it tries /a/name, then /b/name, where
// end becomes the string's size and start moves past it to end the loop.
std::string FindProgram(const char* name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size())
    {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        fs::path candidate = fs::path(folders.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return std::string();
}

// Checks every 20 ms, and once more after the deadline so a condition met at the last moment still
// counts; `done` may have side effects such as pumping messages.
bool WaitUntil(const std::function<bool()>& done, double seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

class CCountingClient : public IAppWindowClient
{
public:
    void OnTick() override {}
    void RaiseInputEvent(const InputEvent&) override {}
    void SetMousePosition(const Vector3& position) override { m_Mouse = position; }
    Vector3 GetMousePosition() const override { return m_Mouse; }
    void SendGlobalMessage(const std::string& message, unsigned) override
    {
        // The comparison adds 1 only for "DisplayModeHasChanged" and 0 for every other message.
        m_ModeChanges += message == "DisplayModeHasChanged";
    }
    void OnActivate(bool) override {}

    Vector3 m_Mouse;
    int m_ModeChanges = 0;
};

// Keeps only the most recent layout the window reported.
class CLastLayout : public IViewportListener
{
public:
    void OnDisplayLayout(const DisplayLayout& layout) override { m_Layout = layout; }
    DisplayLayout m_Layout;
};

class FullScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An unset DISPLAY leaves this nullopt, and TearDown then unsets the variable instead of
        // restoring it.
        if (const char* display = std::getenv("DISPLAY"))
            m_SavedDisplay = display;
    }

    void TearDown() override
    {
        delete GConfig;
        GConfig = nullptr;
        if (m_SavedDisplay)
            ::setenv("DISPLAY", m_SavedDisplay->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }

    // An X server on a free display, with evilwm unless told otherwise; the empty string when either
    // cannot run here.
    std::string StartDisplay(std::string& why, bool windowManager = true)
    {
        std::string xvfb = FindProgram("Xvfb");
        std::string evilwm = FindProgram("evilwm");
        if (xvfb.empty() || (windowManager && evilwm.empty()))
        {
            why = "Xvfb or evilwm is not installed";
            return std::string();
        }
        // The write end goes to Xvfb both as the -displayfd number and as keepFd.
        int fds[2];
        if (::pipe(fds) != 0)
        {
            why = "no pipe";
            return std::string();
        }
        // Xvfb picks a free display and writes its number to the pipe once it accepts clients.
        bool started = m_Server.Start({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                                       "-nolisten", "tcp"},
                                      {}, m_Folder.Path("xvfb.log"), fds[1]);
        ::close(fds[1]);
        // Closing the parent's write end lets a read see end of file once Xvfb exits, instead of
        // waiting out the poll. Digits are read one at a time until a newline, end of file or
        // error, each with up to 60 s to arrive; "99\n" yields ":99". A failed Start skips the
        // loop and leaves the number empty.
        std::string number;
        pollfd ready = {fds[0], POLLIN, 0};
        while (started && ::poll(&ready, 1, 60000) > 0)
        {
            char c = 0;
            if (::read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        ::close(fds[0]);
        if (number.empty())
        {
            why = "Xvfb did not start: " + m_Server.Log();
            return std::string();
        }
        std::string display = ":" + number;
        if (!windowManager)
            return display;
        // evilwm inherits this process's environment with only DISPLAY replaced.
        if (!m_WindowManager.Start({evilwm, "-fn", "fixed"}, {{"DISPLAY", display}}, m_Folder.Path("evilwm.log")))
        {
            why = "evilwm did not start";
            return std::string();
        }
        // The half-second pause catches a window manager that quits at once; whether it manages
        // windows is checked later, by framing.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (!m_WindowManager.IsRunning())
        {
            why = "evilwm exited: " + m_WindowManager.Log();
            return std::string();
        }
        return display;
    }

    // Outlives the processes, which write their logs into it.
    CTempFolder m_Folder{"skeinly_fullscreen"};
    std::optional<std::string> m_SavedDisplay;
    // Members are destroyed in reverse order, so evilwm is killed and reaped before Xvfb, and both
    // before the folder holding their logs.
    CChildProcess m_Server;
    CChildProcess m_WindowManager;
};

bool SameRect(const HostRect& a, const HostRect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Pumps the window's events until the host's client area is as wanted; the failure names the area.
testing::AssertionResult ClientBecomes(CAppWindow& window, IHost& host, const std::function<bool(const HostRect&)>& wanted,
                                       double seconds)
{
    if (WaitUntil(
            [&] {
                window.PumpMessages();
                return wanted(host.GetClientRect());
            },
            seconds))
        return testing::AssertionSuccess();
    // After a timeout the rect is read once more, so the failure message shows its final size and
    // place.
    const HostRect client = host.GetClientRect();
    return testing::AssertionFailure() << "client " << client.width << " x " << client.height << " at (" << client.x
                                       << ", " << client.y << ")";
}

// 1280 x 1024 at the origin is the screen size given to Xvfb in StartDisplay.
bool IsScreen(const HostRect& client) { return SameRect(client, {0, 0, 1280, 1024}); }
bool IsWindowSize(const HostRect& client) { return client.width == 1024 && client.height == 768; }
}

TEST_F(FullScreenTest, MessageAndAltEnterSwitchTheRealWindow)
{
    std::string why;
    std::string display = StartDisplay(why);
    if (display.empty())
        GTEST_SKIP() << why;
    ::setenv("DISPLAY", display.c_str(), 1);

    GConfig = new CConfiguration;
    // Starting windowed lets the window manager frame the window before any switch is made.
    GConfig->m_FullScreen = false;
    {
        std::unique_ptr<IHost> host = CreateSDLHost();
        CAppWindow window(*host);
        CCountingClient client;
        CLastLayout viewports;
        window.SetClient(&client);
        window.SetViewportListener(&viewports);
        window.ComputeWindowSize();
        // The screen size comes from the Xvfb screen, not from the configuration's 1024 x 768
        // default.
        ASSERT_EQ(window.GetScreenWidth(), 1280u);
        ASSERT_EQ(window.GetScreenHeight(), 1024u);
        ASSERT_TRUE(window.CreateAppWindow());
        window.Initialize();
        window.SwitchWindowMode(false);

        // The window manager announces itself by framing the window.
        bool framed = WaitUntil(
            [&] {
                window.PumpMessages();
                HostFrame frame = host->GetWindowFrame();
                return frame.left > 0 || frame.top > 0;
            },
            60.0);
        if (!framed)
            GTEST_SKIP() << "the window manager did not take the window";
        // The baseline is taken after framing, so mode messages sent during start-up do not count
        // towards the checks below.
        int changes = client.m_ModeChanges;

        window.OnGlobalMessage("SwitchWindowFullscreen", 0);
        EXPECT_TRUE(ClientBecomes(window, *host, IsScreen, 60.0));
        EXPECT_TRUE(window.IsFullScreen());
        EXPECT_TRUE(GConfig->m_FullScreen);
        EXPECT_EQ(client.m_ModeChanges, changes + 1);
        EXPECT_TRUE(viewports.m_Layout.fullScreen);
        // The 4:3 view fills the width: 1280 * 3 / 4 = 960 rows, centred with (1024 - 960) / 2 =
        // 32 rows above.
        EXPECT_EQ(viewports.m_Layout.viewY, 32);
        EXPECT_EQ(viewports.m_Layout.viewWidth, 1280u);
        EXPECT_EQ(viewports.m_Layout.viewHeight, 960u);

        // Alt+Return is sent as a key press and its release, each through HandleEvent.
        HostEvent key;
        key.code = HK_Return;
        key.alt = true;
        key.type = EHostEvent::KeyDown;
        window.HandleEvent(key);
        key.type = EHostEvent::KeyUp;
        window.HandleEvent(key);
        EXPECT_TRUE(ClientBecomes(window, *host, IsWindowSize, 60.0));
        EXPECT_FALSE(window.IsFullScreen());
        EXPECT_FALSE(GConfig->m_FullScreen);
        EXPECT_EQ(client.m_ModeChanges, changes + 2);
        EXPECT_FALSE(viewports.m_Layout.fullScreen);
        EXPECT_EQ(viewports.m_Layout.viewWidth, 1024u);
        EXPECT_TRUE(window.IsActive()) << "switching must not read as leaving the application";
        // The client is declared after the window and destroyed before it, so the window is left
        // with no pointer to it.
        window.SetClient(nullptr);
    }
}

TEST_F(FullScreenTest, WithoutAWindowManagerTheWindowCoversTheScreenItself)
{
    std::string why;
    std::string display = StartDisplay(why, false);
    if (display.empty())
        GTEST_SKIP() << why;
    ::setenv("DISPLAY", display.c_str(), 1);

    // The default configuration has m_FullScreen set, as ConfigurationTest checks.
    GConfig = new CConfiguration;
    {
        std::unique_ptr<IHost> host = CreateSDLHost();
        CAppWindow window(*host);
        CCountingClient client;
        window.SetClient(&client);
        window.ComputeWindowSize();
        ASSERT_TRUE(window.CreateAppWindow());
        window.Initialize();
        // As at start-up: full screen is asked for before the window is first shown.
        window.SwitchWindowMode(true);
        EXPECT_TRUE(ClientBecomes(window, *host, IsScreen, 10.0));

        // Back to the window, framed and at its own size.
        window.SwitchWindowMode(false);
        EXPECT_TRUE(ClientBecomes(window, *host, IsWindowSize, 10.0));

        // And full screen again from the shown window, as Alt+Enter does.
        window.SwitchWindowMode(true);
        EXPECT_TRUE(ClientBecomes(window, *host, IsScreen, 10.0));
    }
}
