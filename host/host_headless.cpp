/*
 * Implements IHeadlessHost as a pretend window: each IHost call records state in plain fields that
 * the test getters read back, and events come from a deque filled by PushEvent and PostQuit. When
 * pixels are requested, CreateWindow also opens an SDL host on the "offscreen" driver and forwards
 * SwapBuffers and GetProcAddress to it. HasPixels and GetName report whether that context came up.
 * The display defaults to a 1920 x 1080 screen until SetDisplay changes it, and the offscreen
 * surface size is fixed at CreateWindow time.
 */
#include "host/host_internal.h"

#include <algorithm>
#include <deque>

// The null host: a pretend window whose state tests can read, events from a queue, and optionally an
// offscreen GL context borrowed from the SDL host on its "offscreen" driver.

namespace
{
class CHeadlessHost final : public IHeadlessHost
{
public:
    explicit CHeadlessHost(const HeadlessHostOptions& options) : m_WantPixels(options.pixels) {}

    // Destroying the host drops the offscreen host too, and with it its GL context.
    ~CHeadlessHost() override { DestroyWindow(); }

    const char* GetName() const override { return m_Offscreen ? "headless-offscreen" : "headless"; }

    bool GetScreenSize(unsigned& width, unsigned& height) override
    {
        width = m_ScreenWidth;
        height = m_ScreenHeight;
        return true;
    }

    bool GetWorkArea(HostRect& area) override
    {
        area = m_WorkArea;
        return true;
    }

    HostFrame GetWindowFrame() override { return m_Frame; }

    EHostCreate CreateWindow(const HostRect& client) override
    {
        // Any earlier window, with its offscreen host, is torn down first, even when this create
        // is then made to fail.
        DestroyWindow();
        // FailNextCreate is one-shot: the stored result is returned once and reset to Ok, so the
        // following CreateWindow succeeds.
        if (m_FailNextCreate != EHostCreate::Ok)
        {
            EHostCreate result = m_FailNextCreate;
            m_FailNextCreate = EHostCreate::Ok;
            return result;
        }
        m_Client = client;
        m_HasWindow = true;
        if (m_WantPixels)
        {
            // An offscreen surface cannot grow later, so it is made big enough for the full screen too;
            // the picture sits at its lower-left corner, where GL's window coordinates start.
            m_Offscreen = CreateSDLHostForDriver("offscreen");
            // An 800 x 600 client on the default screen gets a 1920 x 1080 surface, so a later
            // switch to full screen still fits.
            HostRect surface = {0, 0, std::max(client.width, int(m_ScreenWidth)),
                                std::max(client.height, int(m_ScreenHeight))};
            if (m_Offscreen->CreateWindow(surface) != EHostCreate::Ok)
            {
                // Tests and tools still run their ticks; they just see nothing.
                VeskLog(LOG_General, "Headless host: no offscreen OpenGL context; running without drawing");
                m_Offscreen.reset();
            }
        }
        // The pretend window exists even without an offscreen context, so the result stays Ok;
        // HasPixels tells the two cases apart.
        return EHostCreate::Ok;
    }

    void DestroyWindow() override
    {
        // Visibility, full screen, minimized and capture reset with the window; title, cursor
        // pictures, counters and the last client rectangle survive re-creation.
        m_Offscreen.reset();
        m_HasWindow = false;
        m_Visible = false;
        m_FullScreen = false;
        m_Minimized = false;
        m_Captured = false;
    }

    bool HasWindow() const override { return m_HasWindow; }
    void SetTitle(const std::string& title) override { m_Title = title; }
    // Showing and minimizing take effect only while a window exists; raising is just counted, with
    // or without one.
    void ShowWindow() override { m_Visible = m_HasWindow; }
    void RaiseWindow() override { ++m_RaiseCount; }
    void MinimizeWindow() override { m_Minimized = m_HasWindow; }
    void RestoreWindow() override { m_Minimized = false; }

    bool SetFullScreen(bool on) override
    {
        if (!m_HasWindow)
            return false;
        m_FullScreen = on;
        return true;
    }

    void PlaceWindow(const HostRect& client) override
    {
        if (!m_HasWindow)
            return;
        m_Client = client;
    }

    void SwapBuffers() override
    {
        if (!m_HasWindow)
            return;
        // Frames are counted even without an offscreen context, so tests can see the loop present
        // without pixels.
        ++m_SwapCount;
        if (m_Offscreen)
            m_Offscreen->SwapBuffers();
    }

    void* GetProcAddress(const char* name) override { return m_Offscreen ? m_Offscreen->GetProcAddress(name) : nullptr; }

    void SetCursor(EHostCursor cursor) override { m_Cursor = cursor; }
    void SetCursorPicture(EHostCursor cursor, const HostCursorPicture& picture) override
    {
        // The arrow keeps the system shape, so its slot is never filled and
        // GetCursorPicture(Arrow) always returns null; other pictures are copied into their own
        // storage.
        if (cursor != EHostCursor::Arrow)
            m_CursorPictures[int(cursor)] = std::make_unique<HostCursorPicture>(picture);
    }
    void CaptureMouse(bool capture) override { m_Captured = capture && m_HasWindow; }
    HostPoint GetMousePosition() override { return m_Mouse; }
    // No keyboard is attached.
    bool IsKeyDown(int) override { return false; }

    bool PollEvent(HostEvent& event) override
    {
        // Queued events are delivered before a pending SIGINT or SIGTERM becomes a Quit; taking
        // the signal clears its flag, so each one yields a single Quit.
        if (m_Events.empty())
        {
            // The executable may run headless too; it still ends on SIGTERM.
            if (!TakeHostQuitSignal())
                return false;
            event = HostEvent();
            event.type = EHostEvent::Quit;
            return true;
        }
        event = m_Events.front();
        m_Events.pop_front();
        // The pointer position follows events as they are polled, not as they are pushed, so
        // GetMousePosition matches what the shell has already seen.
        if (event.type == EHostEvent::MouseMove || event.type == EHostEvent::ButtonDown ||
            event.type == EHostEvent::ButtonUp)
            m_Mouse = {event.x, event.y};
        return true;
    }

    void PostQuit() override
    {
        HostEvent event;
        event.type = EHostEvent::Quit;
        m_Events.push_back(event);
    }

    void ShowMessageBox(const char* title, const char* text) override
    {
        VeskLog(LOG_General, "%s: %s", title, text);
        // A null text is stored as empty, the same value GetMessageBoxText reports when no box was
        // shown.
        m_MessageBox = text ? text : "";
    }

    // --- IHeadlessHost ---

    void PushEvent(const HostEvent& event) override { m_Events.push_back(event); }

    void SetDisplay(unsigned screenWidth, unsigned screenHeight, const HostRect& workArea,
                    const HostFrame& frame) override
    {
        m_ScreenWidth = screenWidth;
        m_ScreenHeight = screenHeight;
        m_WorkArea = workArea;
        m_Frame = frame;
    }

    bool HasPixels() const override { return m_Offscreen != nullptr; }
    void FailNextCreate(EHostCreate result) override { m_FailNextCreate = result; }
    EHostCursor GetCursor() const override { return m_Cursor; }
    const HostCursorPicture* GetCursorPicture(EHostCursor cursor) const override
    {
        return m_CursorPictures[int(cursor)].get();
    }
    bool IsFullScreen() const override { return m_FullScreen; }
    bool IsMinimized() const override { return m_Minimized; }
    bool IsVisible() const override { return m_Visible; }
    bool IsMouseCaptured() const override { return m_Captured; }
    HostRect GetClientRect() override
    {
        // In full screen the client area is the whole pretend screen; the windowed rectangle stays
        // in m_Client for the way back.
        if (m_FullScreen)
            return {0, 0, int(m_ScreenWidth), int(m_ScreenHeight)};
        return m_Client;
    }
    const std::string& GetTitle() const override { return m_Title; }
    unsigned GetSwapCount() const override { return m_SwapCount; }
    unsigned GetRaiseCount() const override { return m_RaiseCount; }
    const std::string& GetMessageBoxText() const override { return m_MessageBox; }

private:
    bool m_WantPixels = false;
    EHostCreate m_FailNextCreate = EHostCreate::Ok;
    std::unique_ptr<IHost> m_Offscreen;
    std::deque<HostEvent> m_Events;

    unsigned m_ScreenWidth = 1920;
    unsigned m_ScreenHeight = 1080;
    HostRect m_WorkArea = {0, 0, 1920, 1040};
    HostFrame m_Frame;

    bool m_HasWindow = false;
    bool m_Visible = false;
    bool m_FullScreen = false;
    bool m_Minimized = false;
    bool m_Captured = false;
    HostRect m_Client;
    HostPoint m_Mouse;
    EHostCursor m_Cursor = EHostCursor::Arrow;
    // Indexed by int(EHostCursor), one slot for each of its four values.
    std::unique_ptr<HostCursorPicture> m_CursorPictures[4];
    std::string m_Title;
    std::string m_MessageBox;
    unsigned m_SwapCount = 0;
    unsigned m_RaiseCount = 0;
};
}

std::unique_ptr<IHeadlessHost> CreateHeadlessHost(const HeadlessHostOptions& options)
{
    return std::make_unique<CHeadlessHost>(options);
}
