#pragma once
#include "app/AppWindowClient.h"
#include "app/WindowRules.h"
#include "host/host.h"
#include "core/math/Vector3.h"

#include <string>

// The one application window: its size rules, the OpenGL context, the switch between windowed and
// full-screen mode, the translation of host events into input events and global messages, and the
// frame-paced main loop. One instance, GAppWindow, created by the process entry; main thread only.
// The host, client, viewport listener and clock are borrowed and must outlive the window.
class CAppWindow
{
public:
    explicit CAppWindow(IHost& host);
    ~CAppWindow();
    CAppWindow(const CAppWindow&) = delete;
    CAppWindow& operator=(const CAppWindow&) = delete;

    // Seams; each may be null (nothing is delivered there).
    void SetClient(IAppWindowClient* client) { m_Client = client; }
    void SetViewportListener(IViewportListener* listener) { m_ViewportListener = listener; }
    // The main loop's time source; null means GClock.
    void SetFrameClock(IFrameClock* clock) { m_Clock = clock; }

    // Screen, work area, aspect, client size and the centred outer rectangle.
    void ComputeWindowSize();
    // The window and its GL context; shows a message box and returns false on failure.
    bool CreateAppWindow();
    // Device facts into GConfig, the viewports for the windowed client area, the title from GConfig.
    void Initialize();
    void SwitchWindowMode(bool fullScreen);
    // Runs until the quit event has been retrieved.
    void Run();
    // Frames follow each other at once instead of sixty a second: for runs without a window whose game
    // time is the frame count (replays, pictures), where waiting only costs time.
    void SetUnpaced(bool unpaced) { m_Unpaced = unpaced; }

    // Drains the host's pending events; false once the quit event was retrieved.
    bool PumpMessages();
    // One host event, as the window procedure would handle it.
    void HandleEvent(const HostEvent& event);
    // Connected to the game's global-message event.
    void OnGlobalMessage(const std::string& message, unsigned int param);

    // The asynchronous key state (virtual-key codes, host.h).
    bool IsKeyDown(int virtualKey) const { return m_Host.IsKeyDown(virtualKey); }
    // The side-bar sprites for this frame, when any are due (full screen, enabled, wide screen).
    bool GetSideBars(SideBars& bars) const;

    bool IsActive() const { return m_Active; }
    bool IsFullScreen() const { return m_FullScreen; }
    bool HasQuit() const { return m_QuitReceived; }
    const Vector3& GetLastMousePos() const { return m_LastMousePos; }
    EHostCursor GetCurrentCursor() const { return m_CurrentCursor; }
    EHostCursor GetIdleCursor() const { return m_IdleCursor; }
    const HostRect& GetWindowRect() const { return m_WindowRect; }
    const HostRect& GetWorkArea() const { return m_WorkArea; }
    unsigned GetScreenWidth() const { return m_ScreenWidth; }
    unsigned GetScreenHeight() const { return m_ScreenHeight; }
    unsigned GetClientWidth() const { return m_ClientWidth; }
    unsigned GetClientHeight() const { return m_ClientHeight; }
    unsigned GetViewWidth() const { return m_ViewWidth; }
    unsigned GetViewHeight() const { return m_ViewHeight; }
    float GetScreenAspect() const { return m_ScreenAspect; }
    double GetTargetAspect() const { return m_TargetAspect; }

private:
    void ToggleFullScreen();
    void ShowCursor(EHostCursor cursor);
    void Raise(int code, InputAction::EInputAction action, const Vector3& value);
    void Send(const char* message);
    Vector3 InputMousePosition() const;
    void ApplyLayout(const DisplayLayout& layout);

    IHost& m_Host;
    IAppWindowClient* m_Client = nullptr;
    IViewportListener* m_ViewportListener = nullptr;
    IFrameClock* m_Clock = nullptr;

    bool m_Active = true;
    bool m_Unpaced = false;
    Vector3 m_LastMousePos;
    HostRect m_WindowRect;
    HostFrame m_Frame;
    EHostCursor m_CurrentCursor = EHostCursor::OpenHand;
    EHostCursor m_IdleCursor = EHostCursor::OpenHand;
    bool m_FullScreen = false;
    unsigned m_ScreenWidth = 0;
    unsigned m_ScreenHeight = 0;
    unsigned m_ClientWidth = 1024;
    unsigned m_ClientHeight = 768;
    unsigned m_ViewWidth = 0;
    unsigned m_ViewHeight = 0;
    HostRect m_WorkArea;
    float m_ScreenAspect = 0.0f;
    double m_TargetAspect = WINDOW_TARGET_ASPECT;

    bool m_QuitReceived = false;
    // Enter went down with Alt held: its release toggles the mode.
    bool m_AltEnterDown = false;
};

extern CAppWindow* GAppWindow;
