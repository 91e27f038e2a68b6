#pragma once
#include "scene/InputEvent.h"

#include <string>

// The seams between the application window and the services that arrive later. The window only calls
// them; it never owns the implementations. All calls come on the main thread.

// What the window hands to the system object, the input queue, the game and audio.
class IAppWindowClient
{
public:
    virtual ~IAppWindowClient() = default;

    // One frame of the engine (the system's tick). The main loop calls it at most once per 1/60 s and only
    // while the application is active, then swaps the buffers.
    virtual void OnTick() = 0;

    // Queues raw input for the next tick (the input queue's RaiseInputEvent).
    virtual void RaiseInputEvent(const InputEvent& event) = 0;

    // The pointer position kept by the input: written on every move, read back for presses and releases
    // (a software cursor may have moved it meanwhile).
    virtual void SetMousePosition(const Vector3& position) = 0;
    virtual Vector3 GetMousePosition() const = 0;

    // Queues a global message for the next tick (the game's SendGlobalMessage); the implementation drops
    // it while no game object exists. The window's own reactions come back through
    // CAppWindow::OnGlobalMessage when the game delivers the queue.
    virtual void SendGlobalMessage(const std::string& message, unsigned value) = 0;

    // The application became active or inactive: resume or pause audio.
    virtual void OnActivate(bool active) = 0;
};

// Where the picture goes after a mode change, in window pixels.
struct DisplayLayout
{
    bool fullScreen = false;
    // Every viewport of the renderer: reference size and view rectangle.
    float referenceWidth = 1024.0f;
    float referenceHeight = 768.0f;
    int viewX = 0;
    int viewY = 0;
    unsigned viewWidth = 0;
    unsigned viewHeight = 0;
    // The full-screen viewport (side bars): the whole screen in full screen.
    unsigned screenWidth = 0;
    unsigned screenHeight = 0;
};

// Implemented by the renderer: re-aims every viewport when the window mode or size changes.
class IViewportListener
{
public:
    virtual ~IViewportListener() = default;
    virtual void OnDisplayLayout(const DisplayLayout& layout) = 0;
};
