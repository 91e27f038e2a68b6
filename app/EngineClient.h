#pragma once
#include "app/AppWindowClient.h"

class CAppWindow;
class CViewport;

// Connects the application window to the engine: ticks go to the system object, input to the input
// queue, global messages to the game, mode changes to the renderer's viewports and the window's own
// full-screen viewport, and the side bars are drawn before each frame's rendering.
class CEngineClient : public IAppWindowClient, public IViewportListener
{
public:
    explicit CEngineClient(CAppWindow& window);
    ~CEngineClient() override;
    CEngineClient(const CEngineClient&) = delete;
    CEngineClient& operator=(const CEngineClient&) = delete;

    // The "FullScreen2D" pass with a viewport over the whole screen; after the system's Initialize.
    void CreateFullScreenPass(unsigned screenWidth, unsigned screenHeight);
    // Connects the side bars to the system's pre-render event and the window to the game's messages.
    void ConnectEvents();
    // Ends the main loop after `frames` ticks, first saving the last frame as PNG when a path is given.
    void QuitAfterFrames(unsigned frames, const std::string& screenshotPath);

    // --- IAppWindowClient ---
    void OnTick() override;
    void RaiseInputEvent(const InputEvent& event) override;
    void SetMousePosition(const Vector3& position) override;
    Vector3 GetMousePosition() const override;
    void SendGlobalMessage(const std::string& message, unsigned value) override;
    void OnActivate(bool active) override;

    // --- IViewportListener ---
    void OnDisplayLayout(const DisplayLayout& layout) override;

private:
    void DrawSideBars();
    void OnGlobalMessage(const std::string& message, unsigned value);

    CAppWindow& m_Window;
    CViewport* m_FullScreenViewport = nullptr;
    bool m_Connected = false;
    unsigned m_FramesLeft = 0;
    std::string m_ScreenshotPath;
};

// The identifier of the window's "FullScreen2D" pass (0 until it exists).
extern unsigned short RPASS_FULLSCREEN_2D;
