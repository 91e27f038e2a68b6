/*
 * Tests CAppWindow against a headless host: the fixture creates a window wired to a recording
 * client, a viewport listener and a fake clock, and each test then drives it by pushing host
 * events and pumping, sending global messages, or running the main loop. CFakeClock moves time
 * only inside Sleep and calls a hook after each move, so loop tests can post quit or activation at
 * a chosen moment. CRecordingClient keeps every tick time, input event, message and activation,
 * and a single trail that shows the order of inputs and messages. The tests cover placement on
 * creation, pointer deltas, cursor rules, key handling, full-screen layout, activation and the
 * pacing of Run.
 */
#include "app/AppWindow.h"
#include "app/Configuration.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Seconds that only move when the loop sleeps or a tick says so.
class CFakeClock : public IFrameClock
{
public:
    double GetSeconds() override { return m_Now; }
    void Sleep(unsigned milliseconds) override
    {
        // Index 1 counts 10 ms sleeps and index 0 counts sleeps of any other length, so the loop
        // tests can tell the active and inactive sleep lengths apart.
        ++m_Sleeps[milliseconds == 10 ? 1 : 0];
        // Time advances by exactly the requested length; Sleep(10) moves 1000.0 to 1000.01.
        m_Now += milliseconds / 1000.0;
        // The hook runs after time has moved, so a check such as m_Now >= start + 1.0 sees the new
        // time.
        if (m_OnSleep)
            m_OnSleep();
    }

    // Starts at 1000 rather than 0, so tests read a start value and measure every time relative to
    // it.
    double m_Now = 1000.0;
    unsigned m_Sleeps[2] = {};  // 1 ms, 10 ms
    std::function<void()> m_OnSleep;
};

// Everything the window hands on, in order, as one readable trail.
class CRecordingClient : public IAppWindowClient
{
public:
    void OnTick() override
    {
        // Each tick stores the fake time at which it ran, or 0.0 if no clock is attached; the
        // fixture always attaches one.
        m_TickTimes.push_back(m_Clock ? m_Clock->m_Now : 0.0);
        if (m_OnTick)
            m_OnTick();
    }
    void RaiseInputEvent(const InputEvent& event) override
    {
        m_Events.push_back(event);
        // Each trail entry is the action as an integer followed by the code, so "input 8 97" is
        // the typed 'a'.
        m_Trail.push_back("input " + std::to_string(int(event.action)) + " " + std::to_string(event.code));
    }
    void SetMousePosition(const Vector3& position) override { m_Mouse = position; }
    Vector3 GetMousePosition() const override { return m_Mouse; }
    void SendGlobalMessage(const std::string& message, unsigned value) override
    {
        m_Messages.push_back(message);
        m_Trail.push_back("message " + message);
    }
    void OnActivate(bool active) override { m_Activations.push_back(active); }

    // Counts exact matches only, so tests can compare how many times a message was sent before and
    // after a step.
    size_t Count(const std::string& message) const
    {
        size_t n = 0;
        for (const std::string& m : m_Messages)
            n += m == message;
        return n;
    }

    CFakeClock* m_Clock = nullptr;
    std::function<void()> m_OnTick;
    std::vector<double> m_TickTimes;
    std::vector<InputEvent> m_Events;
    std::vector<std::string> m_Messages;
    std::vector<std::string> m_Trail;
    std::vector<bool> m_Activations;
    Vector3 m_Mouse;
};

class CRecordingViewports : public IViewportListener
{
public:
    void OnDisplayLayout(const DisplayLayout& layout) override { m_Layouts.push_back(layout); }
    std::vector<DisplayLayout> m_Layouts;
};

// Each helper fills only the fields its event kind uses and leaves the others at their defaults.
HostEvent Pointer(EHostEvent type, int x, int y)
{
    HostEvent event;
    event.type = type;
    event.x = x;
    event.y = y;
    return event;
}

// repeat marks an auto-repeated press, which the Alt+Enter test uses to check that a held key does
// not toggle twice.
HostEvent Key(EHostEvent type, EHostKey key, bool alt, bool repeat = false)
{
    HostEvent event;
    event.type = type;
    event.code = key;
    event.alt = alt;
    event.repeat = repeat;
    return event;
}

HostEvent Typed(unsigned code)
{
    HostEvent event;
    event.type = EHostEvent::Char;
    event.code = code;
    return event;
}

HostEvent Activate(bool active)
{
    HostEvent event;
    event.type = EHostEvent::Activate;
    event.active = active;
    return event;
}

// A created window on a headless 1920 x 1080 desktop (work area 1920 x 1040).
class AppWindowTest : public ::testing::Test
{
protected:
    // GConfig is created first because the window reads the name and version for its title and
    // writes resolution and full-screen state into it. The client, listener and clock are attached
    // before ComputeWindowSize and CreateAppWindow, so the one layout sent at creation reaches
    // m_Viewports.
    void SetUp() override
    {
        GConfig = new CConfiguration;
        GConfig->m_GameName = "Skeinly";
        GConfig->m_GameVersion = "1.0.0";
        m_Host = CreateHeadlessHost();
        m_Window = std::make_unique<CAppWindow>(*m_Host);
        m_Window->SetClient(&m_Client);
        m_Window->SetViewportListener(&m_Viewports);
        m_Window->SetFrameClock(&m_Clock);
        m_Client.m_Clock = &m_Clock;
        m_Window->ComputeWindowSize();
        ASSERT_TRUE(m_Window->CreateAppWindow());
        m_Window->Initialize();
    }

    // The window is destroyed while GConfig still exists; deleting a null GConfig is harmless if a
    // test already deleted it.
    void TearDown() override
    {
        m_Window.reset();
        delete GConfig;
        GConfig = nullptr;
    }

    // All events are queued before a single pump, so a batch is handled in one pass in the order
    // given.
    void Feed(const std::vector<HostEvent>& events)
    {
        for (const HostEvent& event : events)
            m_Host->PushEvent(event);
        m_Window->PumpMessages();
    }

    std::unique_ptr<IHeadlessHost> m_Host;
    std::unique_ptr<CAppWindow> m_Window;
    CRecordingClient m_Client;
    CRecordingViewports m_Viewports;
    CFakeClock m_Clock;
};
}

// ---------------------------------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------------------------------

TEST_F(AppWindowTest, CreationPlacesTitlesAndLaysOutTheWindow)
{
    EXPECT_EQ(m_Window->GetClientWidth(), 1024u);
    EXPECT_EQ(m_Window->GetClientHeight(), 768u);
    HostRect client = m_Host->GetClientRect();
    // The client area is centred in the work area: (1920 - 1024) / 2 = 448 and (1040 - 768) / 2 =
    // 136.
    EXPECT_EQ(client.x, 448);
    EXPECT_EQ(client.y, 136);
    EXPECT_EQ(client.width, 1024);
    EXPECT_EQ(client.height, 768);
    EXPECT_EQ(m_Host->GetTitle(), "Skeinly 1.0.0");
    EXPECT_EQ(m_Host->GetCursor(), EHostCursor::OpenHand);
    EXPECT_FALSE(m_Window->IsFullScreen());
    EXPECT_TRUE(m_Window->IsActive());

    EXPECT_EQ(GConfig->m_DeviceResolution, Vector2(1024.0f, 768.0f));
    EXPECT_FALSE(GConfig->m_IsWideScreen);
    ASSERT_EQ(m_Viewports.m_Layouts.size(), 1u);
    const DisplayLayout& layout = m_Viewports.m_Layouts.back();
    EXPECT_FALSE(layout.fullScreen);
    EXPECT_EQ(layout.viewWidth, 1024u);
    EXPECT_EQ(layout.viewHeight, 768u);
    EXPECT_FLOAT_EQ(layout.referenceWidth, 1024.0f);
    EXPECT_FLOAT_EQ(layout.referenceHeight, 768.0f);
}

TEST_F(AppWindowTest, FrameIsAddedAroundTheClientArea)
{
    // The last argument is the frame border (left 3, top 28, right 3, bottom 3). The outer window
    // is 1030 x 799, so x = 448 - 3 = 445, y = 40 + (1040 - 799) / 2 = 160, and the client top is
    // 160 + 28 = 188.
    m_Host->SetDisplay(1920, 1080, {0, 40, 1920, 1040}, {3, 28, 3, 3});
    m_Window->ComputeWindowSize();
    ASSERT_TRUE(m_Window->CreateAppWindow());
    HostRect outer = m_Window->GetWindowRect();
    EXPECT_EQ(outer.x, 445);
    EXPECT_EQ(outer.y, 160);
    HostRect client = m_Host->GetClientRect();
    EXPECT_EQ(client.x, 448);
    EXPECT_EQ(client.y, 188);
}

TEST_F(AppWindowTest, CreationFailuresShowTheirMessage)
{
    // Each host failure kind has its own message box text, compared exactly, spacing included.
    const std::pair<EHostCreate, const char*> cases[] = {
        {EHostCreate::NoVideo, "RegisterClass() failed: Cannot register window class."},
        {EHostCreate::NoWindow, "CreateWindow() failed:  Cannot create a window."},
        {EHostCreate::NoPixelFormat, "OpenGL failed: Cannot find a suitable pixel format."},
        {EHostCreate::CannotSetFormat, "OpenGL failed: Cannot set format specified."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.second);
        // The failure applies only to the next creation, so it is set again for every case.
        m_Host->FailNextCreate(c.first);
        EXPECT_FALSE(m_Window->CreateAppWindow());
        EXPECT_EQ(m_Host->GetMessageBoxText(), c.second);
    }
}

// ---------------------------------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------------------------------

TEST_F(AppWindowTest, PointerEventsCarryDeltaOrLastPosition)
{
    // The first move is reported as a delta from (0, 0), the pointer position at creation.
    Feed({Pointer(EHostEvent::MouseMove, 100, 50)});
    EXPECT_EQ(m_Client.m_Mouse, Vector3(100, 50, 0));
    // A software cursor may move the input's position; press and release report that one.
    m_Client.m_Mouse = Vector3(90.0f, 45.0f, 0.0f);
    Feed({Pointer(EHostEvent::ButtonDown, 100, 50)});
    EXPECT_TRUE(m_Host->IsMouseCaptured());
    // Deltas come from the host positions and ignore the client's position: (130 - 100, 40 - 50) =
    // (30, -10), then (125 - 130, 45 - 40) = (-5, 5).
    Feed({Pointer(EHostEvent::MouseMove, 130, 40), Pointer(EHostEvent::MouseMove, 125, 45)});
    m_Client.m_Mouse = Vector3(7.0f, 9.0f, 0.0f);
    Feed({Pointer(EHostEvent::ButtonUp, 125, 45)});
    EXPECT_FALSE(m_Host->IsMouseCaptured());

    struct Expected
    {
        InputAction::EInputAction action;
        Vector3 value;
    };
    const Expected expected[] = {
        {InputAction::IA_Move, Vector3(100, 50, 0)},  // from (0, 0), where the pointer was at creation
        {InputAction::IA_Press, Vector3(90, 45, 0)},
        {InputAction::IA_Move, Vector3(30, -10, 0)},
        {InputAction::IA_Move, Vector3(-5, 5, 0)},
        {InputAction::IA_Release, Vector3(7, 9, 0)},
    };
    ASSERT_EQ(m_Client.m_Events.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_Client.m_Events[i].code, INPUT_POINTER);
        EXPECT_EQ(m_Client.m_Events[i].action, expected[i].action);
        EXPECT_EQ(m_Client.m_Events[i].value, expected[i].value);
        EXPECT_EQ(m_Client.m_Events[i].data, nullptr);
    }
    // The last host position is kept, not the client's overridden (7, 9).
    EXPECT_EQ(m_Window->GetLastMousePos(), Vector3(125, 45, 0));
}

TEST_F(AppWindowTest, CursorRulesKeepTheGrabWhileTheButtonIsHeld)
{
    enum Step
    {
        Hover,
        HoverLost,
        Down,
        Up
    };
    struct Case
    {
        Step step;
        EHostCursor shown;
        EHostCursor idle;
    };
    // shown is the cursor on screen and idle is what hovering selects. Pressing shows Grab, hover
    // changes while held update only idle, and the release shows idle.
    const Case cases[] = {
        {Hover, EHostCursor::Point, EHostCursor::Point},
        {HoverLost, EHostCursor::OpenHand, EHostCursor::OpenHand},
        {Hover, EHostCursor::Point, EHostCursor::Point},
        {Down, EHostCursor::Grab, EHostCursor::Point},
        // Dragging off the hovered node and back: the grab stays, only the idle cursor follows.
        {HoverLost, EHostCursor::Grab, EHostCursor::OpenHand},
        {Hover, EHostCursor::Grab, EHostCursor::Point},
        {HoverLost, EHostCursor::Grab, EHostCursor::OpenHand},
        // The release shows what hovering decided meanwhile.
        {Up, EHostCursor::OpenHand, EHostCursor::OpenHand},
        {Down, EHostCursor::Grab, EHostCursor::OpenHand},
        {Hover, EHostCursor::Grab, EHostCursor::Point},
        {Up, EHostCursor::Point, EHostCursor::Point},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(index++);
        switch (c.step)
        {
        case Hover:
            // Hover state arrives as global messages, not host events, so OnGlobalMessage is
            // called directly.
            m_Window->OnGlobalMessage("OnMouseHover", 0);
            break;
        case HoverLost:
            m_Window->OnGlobalMessage("OnMouseHoverLost", 0);
            break;
        case Down:
            Feed({Pointer(EHostEvent::ButtonDown, 10, 10)});
            break;
        case Up:
            Feed({Pointer(EHostEvent::ButtonUp, 10, 10)});
            break;
        }
        EXPECT_EQ(m_Window->GetCurrentCursor(), c.shown);
        EXPECT_EQ(m_Host->GetCursor(), c.shown);
        EXPECT_EQ(m_Window->GetIdleCursor(), c.idle);
    }
}

TEST_F(AppWindowTest, EscapeSendsOnEscKeyBeforeTheCharacter)
{
    // 27 is Escape and sends OnEscKey before its own character event; 0xE9 is passed on unchanged
    // as code 233.
    Feed({Typed('a'), Typed(27), Typed(0xE9)});
    const std::vector<std::string> trail = {"input 8 97", "message OnEscKey", "input 8 27", "input 8 233"};
    EXPECT_EQ(m_Client.m_Trail, trail);
    // Character events carry no vector value.
    for (const InputEvent& event : m_Client.m_Events)
        EXPECT_EQ(event.value, Vector3());
}

TEST_F(AppWindowTest, AltEnterAndMessageToggleTheSameModeAndEachAnnounceIt)
{
    struct Case
    {
        const char* what;
        std::vector<HostEvent> keys;
        const char* message;
        bool fullScreen;
    };
    const Case cases[] = {
        {"Alt+Enter", {Key(EHostEvent::KeyDown, HK_Return, true), Key(EHostEvent::KeyUp, HK_Return, true)}, nullptr, true},
        {"message", {}, "SwitchWindowFullscreen", false},
        {"message again", {}, "SwitchWindowFullscreen", true},
        // Alt let go before Enter still counts, and auto-repeat does not toggle twice.
        {"Alt released first",
         {Key(EHostEvent::KeyDown, HK_Return, true), Key(EHostEvent::KeyDown, HK_Return, true, true),
          Key(EHostEvent::KeyUp, HK_Return, false)},
         nullptr,
         false},
    };
    // Counted before the loop, so every case must add exactly one announcement.
    size_t announced = m_Client.Count("DisplayModeHasChanged");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Feed(c.keys);
        if (c.message)
            m_Window->OnGlobalMessage(c.message, 0);
        EXPECT_EQ(m_Window->IsFullScreen(), c.fullScreen);
        EXPECT_EQ(GConfig->m_FullScreen, c.fullScreen);
        EXPECT_EQ(m_Host->IsFullScreen(), c.fullScreen);
        // Each toggle, whether from keys or from the message, sends one DisplayModeHasChanged.
        EXPECT_EQ(m_Client.Count("DisplayModeHasChanged"), ++announced);
    }

    // Plain Enter, or Enter with its Alt seen only at the press of another key, changes nothing.
    Feed({Key(EHostEvent::KeyDown, HK_Return, false), Key(EHostEvent::KeyUp, HK_Return, false),
          Key(EHostEvent::KeyDown, HK_Other, true), Key(EHostEvent::KeyUp, HK_Other, true)});
    EXPECT_FALSE(m_Window->IsFullScreen());
    EXPECT_EQ(m_Client.Count("DisplayModeHasChanged"), announced);
}

TEST_F(AppWindowTest, ModeSwitchLaysOutThePictureAndDeviceResolution)
{
    struct Case
    {
        unsigned width, height;
        int viewX, viewY;
        unsigned viewWidth, viewHeight;
    };
    // The picture keeps the 4:3 reference. At 1920 x 1080 it is 1080 high and 1440 wide, centred
    // at x = (1920 - 1440) / 2 = 240. At 1280 x 1024 it is 1280 wide and 960 high, centred at y =
    // (1024 - 960) / 2 = 32.
    const Case cases[] = {
        {1920, 1080, 240, 0, 1440, 1080},
        {1280, 1024, 0, 32, 1280, 960},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        // The work area is 40 pixels shorter, but full screen uses the whole screen, as the
        // expected screen sizes show.
        m_Host->SetDisplay(c.width, c.height, {0, 0, int(c.width), int(c.height) - 40}, {});
        m_Window->SwitchWindowMode(true);
        const DisplayLayout& full = m_Viewports.m_Layouts.back();
        EXPECT_TRUE(full.fullScreen);
        EXPECT_EQ(full.viewX, c.viewX);
        EXPECT_EQ(full.viewY, c.viewY);
        EXPECT_EQ(full.viewWidth, c.viewWidth);
        EXPECT_EQ(full.viewHeight, c.viewHeight);
        EXPECT_EQ(full.screenWidth, c.width);
        EXPECT_EQ(full.screenHeight, c.height);
        EXPECT_EQ(m_Window->GetViewWidth(), c.viewWidth);
        // Full screen sets the device resolution to the screen size; windowed mode sets it back to
        // the client size.
        EXPECT_EQ(GConfig->m_DeviceResolution, Vector2(float(c.width), float(c.height)));
        EXPECT_TRUE(m_Host->IsVisible());

        m_Window->SwitchWindowMode(false);
        const DisplayLayout& windowed = m_Viewports.m_Layouts.back();
        EXPECT_FALSE(windowed.fullScreen);
        EXPECT_EQ(windowed.viewX, 0);
        EXPECT_EQ(windowed.viewY, 0);
        EXPECT_EQ(windowed.viewWidth, m_Window->GetClientWidth());
        EXPECT_EQ(windowed.viewHeight, m_Window->GetClientHeight());
        EXPECT_EQ(GConfig->m_DeviceResolution,
                  Vector2(float(m_Window->GetClientWidth()), float(m_Window->GetClientHeight())));
        EXPECT_FALSE(m_Host->IsFullScreen());
    }
}

TEST_F(AppWindowTest, SideBarsFollowModeSettingAndScreen)
{
    SideBars bars;
    GConfig->m_ShowSideBars = true;
    // Side bars are reported only in full screen and only while the setting is on.
    EXPECT_FALSE(m_Window->GetSideBars(bars));
    m_Window->SwitchWindowMode(true);
    ASSERT_TRUE(m_Window->GetSideBars(bars));
    // The bars sit at the edges of the centred 1440-wide picture: 240 and 240 + 1440 = 1680.
    EXPECT_FLOAT_EQ(bars.rightX, 1680.0f);
    EXPECT_FLOAT_EQ(bars.leftX, 240.0f);
    GConfig->m_ShowSideBars = false;
    EXPECT_FALSE(m_Window->GetSideBars(bars));
}

TEST_F(AppWindowTest, QuitComesFromAltF4ExitAppAndTheHost)
{
    // F4 alone and other Alt keys do nothing.
    Feed({Key(EHostEvent::KeyDown, HK_F4, false), Key(EHostEvent::KeyDown, HK_Other, true)});
    EXPECT_FALSE(m_Window->HasQuit());

    Feed({Key(EHostEvent::KeyDown, HK_F4, true)});
    EXPECT_TRUE(m_Window->HasQuit());

    // A second window that is never created shares the host queue and shows that a quit posted by
    // ExitApp is seen before the queued character.
    CAppWindow other(*m_Host);
    other.OnGlobalMessage("ExitApp", 0);
    m_Host->PushEvent(Typed('x'));
    // PumpMessages returns false once it meets the quit.
    EXPECT_FALSE(other.PumpMessages());
    EXPECT_TRUE(other.HasQuit());
    // Draining stops at the quit: what came after it is left alone.
    HostEvent left;
    ASSERT_TRUE(m_Host->PollEvent(left));
    EXPECT_EQ(left.type, EHostEvent::Char);
}

TEST_F(AppWindowTest, GlobalMessagesMatchWholeNamesOnly)
{
    // Near misses: a longer name, another case, a trailing space, an empty string and a prefix.
    for (const char* message : {"ExitAppNow", "exitapp", "OnMouseHoverX", "SwitchWindowFullscreen ", "", "Exit"})
        m_Window->OnGlobalMessage(message, 0);
    // PumpMessages returns true when it drained the queue without meeting a quit.
    EXPECT_TRUE(m_Window->PumpMessages()) << "no quit was posted";
    EXPECT_FALSE(m_Window->IsFullScreen());
    EXPECT_EQ(m_Window->GetCurrentCursor(), EHostCursor::OpenHand);
}

TEST_F(AppWindowTest, ActivationPausesAudioAndHidesTheFullScreenWindow)
{
    // The window starts active, so an activation with no change does not call the client.
    Feed({Activate(true)});
    EXPECT_TRUE(m_Client.m_Activations.empty()) << "no change, no call";

    Feed({Activate(false)});
    EXPECT_FALSE(m_Window->IsActive());
    EXPECT_FALSE(m_Host->IsMinimized()) << "a window stays where it is";
    EXPECT_EQ(m_Client.m_Activations, std::vector<bool>({false}));
    Feed({Activate(true)});

    // In full screen, deactivation minimizes the window and reactivation restores full screen and
    // announces the mode again.
    m_Window->SwitchWindowMode(true);
    size_t announced = m_Client.Count("DisplayModeHasChanged");
    Feed({Activate(false)});
    EXPECT_TRUE(m_Host->IsMinimized());
    Feed({Activate(true)});
    EXPECT_FALSE(m_Host->IsMinimized());
    EXPECT_TRUE(m_Window->IsFullScreen());
    EXPECT_TRUE(m_Host->IsFullScreen());
    EXPECT_EQ(m_Client.Count("DisplayModeHasChanged"), announced + 1) << "re-entering full screen announces it";
    EXPECT_EQ(m_Client.m_Activations, std::vector<bool>({false, true, false, true}));

    // Before the configuration exists activation is ignored.
    delete GConfig;
    // With GConfig null the activation is ignored and the window stays active; TearDown then
    // deletes a null pointer.
    GConfig = nullptr;
    Feed({Activate(false)});
    EXPECT_TRUE(m_Window->IsActive());
}

TEST_F(AppWindowTest, RaiseRequestBringsTheWindowBack)
{
    m_Host->MinimizeWindow();
    unsigned raised = m_Host->GetRaiseCount();
    HostEvent raise;
    raise.type = EHostEvent::RaiseRequest;
    Feed({raise});
    EXPECT_FALSE(m_Host->IsMinimized());
    EXPECT_GT(m_Host->GetRaiseCount(), raised);
}

// ---------------------------------------------------------------------------------------------------
// Main loop
// ---------------------------------------------------------------------------------------------------

namespace
{
// One 60 Hz frame, about 0.016667 s, computed in float precision and widened to double.
constexpr double kInterval = double(1.0f / 60.0f);
}

TEST_F(AppWindowTest, LoopTicksAtSixtyHertzAndSwapsEachTick)
{
    const double start = m_Clock.m_Now;
    // ExitApp is posted once after a second of fake time; the HasQuit check keeps later sleeps
    // from posting it again.
    m_Clock.m_OnSleep = [&] {
        if (m_Clock.m_Now >= start + 1.0 && !m_Window->HasQuit())
            m_Window->OnGlobalMessage("ExitApp", 0);
    };
    m_Window->Run();
    // 1 s of 1 ms steps: ticks at start + k/60 for k = 1..60.
    EXPECT_GE(m_Client.m_TickTimes.size(), 59u);
    EXPECT_LE(m_Client.m_TickTimes.size(), 61u);
    // Every tick is followed by exactly one buffer swap.
    EXPECT_EQ(m_Host->GetSwapCount(), m_Client.m_TickTimes.size());
    for (size_t i = 1; i < m_Client.m_TickTimes.size(); ++i)
        EXPECT_GE(m_Client.m_TickTimes[i] - m_Client.m_TickTimes[i - 1], kInterval - 0.0011) << i;
    EXPECT_EQ(m_Clock.m_Sleeps[1], 0u) << "active: 1 ms sleeps only";
}

TEST_F(AppWindowTest, LoopDoesNotTickWhileInactive)
{
    const double start = m_Clock.m_Now;
    m_Host->PushEvent(Activate(false));
    m_Clock.m_OnSleep = [&] {
        // Reactivation is pushed into the host queue, so it takes effect when Run next pumps.
        if (m_Clock.m_Now >= start + 1.0 && m_Window->IsActive() == false)
            m_Host->PushEvent(Activate(true));
        if (m_Clock.m_Now >= start + 1.5 && !m_Window->HasQuit())
            m_Window->OnGlobalMessage("ExitApp", 0);
    };
    m_Window->Run();
    ASSERT_FALSE(m_Client.m_TickTimes.empty());
    EXPECT_GE(m_Client.m_TickTimes.front(), start + 1.0) << "no tick during the inactive second";
    // The inactive second at 10 ms per sleep gives about 1 / 0.01 = 100 sleeps; 95 to 101 allows
    // slack at the edges.
    EXPECT_GE(m_Clock.m_Sleeps[1], 95u) << "inactive: 10 ms sleeps";
    EXPECT_LE(m_Clock.m_Sleeps[1], 101u);
    EXPECT_EQ(m_Host->GetSwapCount(), m_Client.m_TickTimes.size());
}

TEST_F(AppWindowTest, LoopRunsOneTickAfterAStallInsteadOfCatchingUp)
{
    const double start = m_Clock.m_Now;
    double stallEnd = 0.0;
    // The stall is made inside OnTick by moving the clock 0.5 s, so the loop finds the whole delay
    // at once.
    m_Client.m_OnTick = [&] {
        // The tenth tick takes half a second (a scene load, a dragged window).
        if (m_Client.m_TickTimes.size() == 10)
        {
            m_Clock.m_Now += 0.5;
            stallEnd = m_Clock.m_Now;
        }
    };
    // Quit comes half a second after the stall ends, leaving that window for counting the ticks.
    m_Clock.m_OnSleep = [&] {
        if (stallEnd > 0.0 && m_Clock.m_Now >= stallEnd + 0.5 && !m_Window->HasQuit())
            m_Window->OnGlobalMessage("ExitApp", 0);
    };
    m_Window->Run();
    ASSERT_GT(stallEnd, start);

    std::vector<double> after;
    for (double t : m_Client.m_TickTimes)
        if (t >= stallEnd)
            after.push_back(t);
    // Catching up on the 30 missed frames would make ~60 ticks in this half second; re-anchoring ~31.
    EXPECT_GE(after.size(), 29u);
    EXPECT_LE(after.size(), 32u);
    // The first tick after the stall comes at once; from the next one on the pace is normal again.
    ASSERT_GE(after.size(), 3u);
    // The first tick after the stall runs within 2 ms of its end.
    EXPECT_LE(after[0] - stallEnd, 0.002);
    // The interval from after[0] to after[1] is skipped, because the re-anchored pace starts only
    // at after[1].
    for (size_t i = 2; i < after.size(); ++i)
        EXPECT_GE(after[i] - after[i - 1], kInterval - 0.0011) << i;
}

TEST_F(AppWindowTest, LoopEndsAtOnceWhenQuitIsPending)
{
    // A quit already queued ends Run before any tick or swap.
    m_Host->PostQuit();
    m_Window->Run();
    EXPECT_TRUE(m_Client.m_TickTimes.empty());
    EXPECT_EQ(m_Host->GetSwapCount(), 0u);
}
