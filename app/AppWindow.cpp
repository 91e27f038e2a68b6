/*
 * Creates the application window through a borrowed IHost, keeps its size, mode and cursor state,
 * and turns host events into input events and global messages for the optional client.
 * ComputeWindowSize must run before CreateAppWindow, because creation places the window at the
 * outer rectangle and frame it computed; SwitchWindowMode computes them again. Every change of
 * view size reaches the renderer only through ApplyLayout and the optional viewport listener. Run
 * alternates between draining host events and pacing ticks until a quit event arrives.
 */
#include "app/AppWindow.h"

#include "app/Configuration.h"
#include "core/Check.h"

// Set by the creator; the destructor clears it only when it still points at the instance being
// destroyed.
CAppWindow* GAppWindow = nullptr;

namespace
{
const char* const kErrorTitle = "Error";

// Gives a text only for failures; Ok yields null, but CreateAppWindow asks for a text only after a
// failure.
const char* CreateErrorText(EHostCreate result)
{
    switch (result)
    {
    case EHostCreate::NoVideo:
        return "RegisterClass() failed: Cannot register window class.";
    case EHostCreate::NoWindow:
        return "CreateWindow() failed:  Cannot create a window.";
    case EHostCreate::NoPixelFormat:
        return "OpenGL failed: Cannot find a suitable pixel format.";
    case EHostCreate::CannotSetFormat:
        return "OpenGL failed: Cannot set format specified.";
    case EHostCreate::Ok:
        break;
    }
    return nullptr;
}
}

CAppWindow::CAppWindow(IHost& host) : m_Host(host) {}

CAppWindow::~CAppWindow()
{
    // The context goes with the window.
    m_Host.DestroyWindow();
    if (GAppWindow == this)
        GAppWindow = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Size and creation
// ---------------------------------------------------------------------------------------------------

void CAppWindow::ComputeWindowSize()
{
    unsigned screenWidth = 0, screenHeight = 0;
    // Without a screen, both sizes stay 0, so the fallback work area below is empty.
    if (!m_Host.GetScreenSize(screenWidth, screenHeight))
        VeskLog(LOG_General, "Window: the %s host reports no screen", m_Host.GetName());
    HostRect workArea;
    // Falls back to the whole screen as the work area.
    if (!m_Host.GetWorkArea(workArea))
        workArea = {0, 0, int(screenWidth), int(screenHeight)};
    m_Frame = m_Host.GetWindowFrame();

    // The scope operator calls the free size rule rather than this member, which would recurse.
    WindowSize size = ::ComputeWindowSize(screenWidth, screenHeight, workArea, m_Frame);
    m_ScreenWidth = size.screenWidth;
    m_ScreenHeight = size.screenHeight;
    m_ScreenAspect = size.screenAspect;
    m_WorkArea = size.workArea;
    m_TargetAspect = WINDOW_TARGET_ASPECT;
    m_ClientWidth = size.clientWidth;
    m_ClientHeight = size.clientHeight;
    m_WindowRect = size.windowRect;
}

bool CAppWindow::CreateAppWindow()
{
    m_CurrentCursor = EHostCursor::OpenHand;
    m_IdleCursor = EHostCursor::OpenHand;

    // The host is given the client rectangle taken from the outer rectangle and frame, so
    // ComputeWindowSize must have run first.
    EHostCreate result = m_Host.CreateWindow(ClientRectOf(m_WindowRect, m_Frame));
    if (result != EHostCreate::Ok)
    {
        m_Host.ShowMessageBox(kErrorTitle, CreateErrorText(result));
        return false;
    }
    m_Host.SetCursor(m_CurrentCursor);
    HostPoint mouse = m_Host.GetMousePosition();
    // Seeds the last position so that the first move's delta starts from where the pointer really
    // is, not from the origin.
    m_LastMousePos = Vector3(float(mouse.x), float(mouse.y), 0.0f);
    return true;
}

// Can run more than once (start-up calls it before and after the viewports exist); each call
// writes the same facts again.
void CAppWindow::Initialize()
{
    // The system object, its full-screen pass and the game plug in here once they exist; what the window
    // itself owes them is the device facts, the viewports and the title.
    if (GConfig)
    {
        // The threshold sits between 4:3 (1.33, not wide) and 16:10 (1.6, wide).
        GConfig->m_IsWideScreen = m_TargetAspect >= 1.49;
        GConfig->m_IsTablet = false;
        GConfig->m_DeviceResolution = Vector2(float(m_ClientWidth), float(m_ClientHeight));
    }

    DisplayLayout layout;
    layout.viewWidth = m_ClientWidth;
    layout.viewHeight = m_ClientHeight;
    layout.screenWidth = m_ScreenWidth;
    layout.screenHeight = m_ScreenHeight;
    ApplyLayout(layout);

    if (GConfig)
        m_Host.SetTitle(GConfig->m_GameName + " " + GConfig->m_GameVersion);
}

// ---------------------------------------------------------------------------------------------------
// Mode switch
// ---------------------------------------------------------------------------------------------------

void CAppWindow::SwitchWindowMode(bool fullScreen)
{
    // Measured again so that a desktop changed since start-up gives the current screen and work
    // area.
    ComputeWindowSize();
    m_FullScreen = fullScreen;

    DisplayLayout layout;
    layout.fullScreen = fullScreen;
    layout.screenWidth = m_ScreenWidth;
    layout.screenHeight = m_ScreenHeight;
    if (fullScreen)
    {
        m_Host.SetFullScreen(true);
        m_Host.ShowWindow();
        if (GConfig)
            GConfig->m_DeviceResolution = Vector2(float(m_ScreenWidth), float(m_ScreenHeight));
        // The desktop mode is kept, so the display resolution is the screen size.
        FullScreenView view =
            ComputeFullScreenView(m_ScreenWidth, m_ScreenHeight, m_ScreenAspect, m_ScreenWidth, m_ScreenHeight);
        m_ViewWidth = view.width;
        m_ViewHeight = view.height;
        layout.viewX = view.offsetX;
        layout.viewY = view.offsetY;
        layout.viewWidth = view.width;
        layout.viewHeight = view.height;
    }
    else
    {
        m_Host.SetFullScreen(false);
        // Puts the window back at the centred rectangle before showing it, so leaving full screen
        // does not keep the screen-sized frame.
        m_Host.PlaceWindow(ClientRectOf(m_WindowRect, m_Frame));
        m_Host.ShowWindow();
        if (GConfig)
            GConfig->m_DeviceResolution = Vector2(float(m_ClientWidth), float(m_ClientHeight));
        layout.viewWidth = m_ClientWidth;
        layout.viewHeight = m_ClientHeight;
    }
    ApplyLayout(layout);

    m_Host.RaiseWindow();
    // Goes through the client's queue, so the game hears of the change on its next tick.
    Send("DisplayModeHasChanged");
}

void CAppWindow::ToggleFullScreen()
{
    SwitchWindowMode(!m_FullScreen);
    // Only a user toggle is stored; re-entering full screen on activation leaves the setting
    // alone.
    if (GConfig)
        GConfig->m_FullScreen = m_FullScreen;
}

void CAppWindow::ApplyLayout(const DisplayLayout& layout)
{
    // The renderer re-aims its viewports here once it exists.
    if (m_ViewportListener)
        m_ViewportListener->OnDisplayLayout(layout);
}

bool CAppWindow::GetSideBars(SideBars& bars) const
{
    return ComputeSideBars(m_FullScreen, GConfig && GConfig->m_ShowSideBars, m_ScreenAspect, m_ScreenWidth,
                           m_ScreenHeight, m_ViewWidth, bars);
}

// ---------------------------------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------------------------------

bool CAppWindow::PumpMessages()
{
    HostEvent event;
    // Stops draining at the quit event; anything queued after it is never handled.
    while (!m_QuitReceived && m_Host.PollEvent(event))
        HandleEvent(event);
    return !m_QuitReceived;
}

void CAppWindow::HandleEvent(const HostEvent& event)
{
    switch (event.type)
    {
    case EHostEvent::Quit:
        m_QuitReceived = true;
        break;

    case EHostEvent::Activate:
        // Ignores activations that repeat the current state and any that arrive before the
        // configuration exists.
        if (!GConfig || event.active == m_Active)
            break;
        m_Active = event.active;
        if (m_FullScreen)
        {
            if (m_Active)
            {
                // Regaining focus runs the full switch again, so the viewports are aimed anew
                // after the minimise.
                SwitchWindowMode(true);
                m_Host.RestoreWindow();
            }
            else
            {
                // The desktop mode never changed, so there is nothing to restore but the desktop itself.
                m_Host.MinimizeWindow();
            }
        }
        if (m_Client)
            m_Client->OnActivate(m_Active);
        break;

    case EHostEvent::Char:
        // Character 27 is Escape: the game also gets a message for it, and the character is still
        // raised below.
        if (event.code == 27)
            Send("OnEscKey");
        Raise(int(event.code), InputAction::IA_Char, Vector3());
        break;

    case EHostEvent::KeyDown:
        // Alt+F4 posts a quit that arrives later as a Quit event through PollEvent.
        if (event.alt && event.code == HK_F4)
            m_Host.PostQuit();
        // Auto-repeat is ignored so that it cannot clear the Alt state noted at the first press.
        if (event.code == HK_Return && !event.repeat)
            m_AltEnterDown = event.alt;
        break;

    case EHostEvent::KeyUp:
        if (event.code == HK_Return)
        {
            // Alt held at the press or at the release: either way the user meant Alt+Enter.
            bool toggle = m_AltEnterDown || event.alt;
            // Cleared so that a later plain Enter does not toggle.
            m_AltEnterDown = false;
            if (toggle)
                ToggleFullScreen();
        }
        break;

    case EHostEvent::MouseMove:
    {
        Vector3 position(float(event.x), float(event.y), 0.0f);
        // Moves carry the delta: from (100,50) to (103,48) raises (3,-2,0).
        Raise(INPUT_POINTER, InputAction::IA_Move, position - m_LastMousePos);
        m_LastMousePos = position;
        if (m_Client)
            m_Client->SetMousePosition(position);
        break;
    }

    case EHostEvent::ButtonDown:
        // Captures the pointer so that the release still arrives when it happens outside the
        // window.
        m_Host.CaptureMouse(true);
        ShowCursor(EHostCursor::Grab);
        Raise(INPUT_POINTER, InputAction::IA_Press, InputMousePosition());
        break;

    case EHostEvent::ButtonUp:
        m_Host.CaptureMouse(false);
        // Shows the idle cursor, which hover messages may have changed while the button was held.
        ShowCursor(m_IdleCursor);
        Raise(INPUT_POINTER, InputAction::IA_Release, InputMousePosition());
        break;

    case EHostEvent::RaiseRequest:
        VeskLog(LOG_General, "Window: another start asked for this window");
        m_Host.RestoreWindow();
        m_Host.ShowWindow();
        m_Host.RaiseWindow();
        break;
    }
}

void CAppWindow::OnGlobalMessage(const std::string& message, unsigned int)
{
    if (message == "ExitApp")
        m_Host.PostQuit();
    else if (message == "OnMouseHover")
    {
        // The idle cursor is recorded even during a grab, so the release picks it up.
        m_IdleCursor = EHostCursor::Point;
        // While the button is held the grab stays; the release shows the idle cursor.
        if (m_CurrentCursor != EHostCursor::Grab)
            ShowCursor(EHostCursor::Point);
    }
    else if (message == "OnMouseHoverLost")
    {
        m_IdleCursor = EHostCursor::OpenHand;
        if (m_CurrentCursor != EHostCursor::Grab)
            ShowCursor(EHostCursor::OpenHand);
    }
    else if (message == "SwitchWindowFullscreen")
        ToggleFullScreen();
}

void CAppWindow::ShowCursor(EHostCursor cursor)
{
    m_CurrentCursor = cursor;
    m_Host.SetCursor(cursor);
}

void CAppWindow::Raise(int code, InputAction::EInputAction action, const Vector3& value)
{
    if (m_Client)
        m_Client->RaiseInputEvent(InputEvent(code, action, value));
}

void CAppWindow::Send(const char* message)
{
    if (m_Client)
        m_Client->SendGlobalMessage(message, 0);
}

Vector3 CAppWindow::InputMousePosition() const
{
    // Without a client, the last host position stands in for the pointer.
    return m_Client ? m_Client->GetMousePosition() : m_LastMousePos;
}

// ---------------------------------------------------------------------------------------------------
// Main loop
// ---------------------------------------------------------------------------------------------------

void CAppWindow::Run()
{
    // An injected clock replaces the platform one.
    IFrameClock& clock = m_Clock ? *m_Clock : GetPlatformFrameClock();
    const float interval = 1.0f / 60.0f;
    double next = clock.GetSeconds() + interval;
    while (PumpMessages())
    {
        double now = clock.GetSeconds();
        // When unpaced, every pass ticks; otherwise it waits for the deadline.
        if (m_Unpaced || now >= next)
        {
            // While inactive, no tick or swap happens, but the deadline still advances so that
            // reactivation does not burst.
            if (m_Active)
            {
                if (m_Client)
                    m_Client->OnTick();
                m_Host.SwapBuffers();
            }
            next += interval;
            // Never catch up after a stall: one tick, then the schedule starts again from here.
            double after = clock.GetSeconds();
            // Example: a tick at 1.000 s sets next to 1.0167, but if it ends at 1.050, next
            // becomes 1.050 rather than firing three ticks back to back.
            if (after > next)
                next = after;
        }
        if (!m_Unpaced)
            clock.Sleep(m_Active ? 1 : 10);
    }
}
