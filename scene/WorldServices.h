#pragma once
// The calls the scene layer makes into subsystems that sit above it (renderer, cameras, the action
// manager, audio, resources, fonts, the console and the system object). Each is a small interface
// the higher layer implements and installs at start-up; until then a default that does nothing
// (and answers "no", null or the identity) stands in, so the scene works headless and in tests.
// Installed objects are borrowed: the installer keeps them alive until it installs null again.
// Main thread only.
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"

#include <string>
#include <vector>

class CNode;
class CWorld;
class CResource;
class CRenderPass;
struct RenderObject;

// GFrameNr, the number of completed frames (transforms stamp it), lives with the resource manager.
#include "resources/FrameCounter.h"

// Render passes, render objects, cameras and screen effects (the renderer and cameras).
class IRenderServices
{
public:
    virtual ~IRenderServices() = default;

    // --- Passes ---
    // The first pass whose identifier is in `mask`; null for an empty mask or none.
    virtual CRenderPass* GetRenderPass(unsigned short mask) { return nullptr; }
    virtual bool IsPerspectivePass(const CRenderPass* pass) { return false; }
    // A window position in the reference units of the pass's viewport.
    virtual Vector3 ScreenToPass(const CRenderPass* pass, const Vector3& windowPosition) { return windowPosition; }
    virtual void UpdateAllPasses() {}

    // --- Render objects owned by the renderer, referenced by the node that asked for them ---
    // `paused` marks the object as the node's paused state requires.
    virtual RenderObject* CreateRenderObject(CNode* owner, unsigned short passes, bool immediate, bool paused)
    {
        return nullptr;
    }
    virtual void UpdateRenderObject(RenderObject* object) {}
    virtual void ReleaseRenderObject(RenderObject* object) {}
    // Objects of nodes that are gone (the world was cleared).
    virtual void DropStaleRenderObjects() {}
    virtual void ResetStatistics() {}

    // --- The world's default camera (a render-layer node) ---
    // Makes it the camera of every pass flagged to use the default camera.
    virtual void AssignDefaultCamera(CNode* camera) {}
    virtual void SetCameraLens(CNode* camera, float fov, float nearPlane, float farPlane) {}
    // Rebuilds the view matrix from the camera's transform.
    virtual void UpdateCameraView(CNode* camera) {}
    // Pitch and yaw in degrees; the default wraps them into [0, 360) and turns the transform.
    virtual void SetCameraRotation(CNode* camera, float pitch, float yaw);

    // --- Screen ---
    virtual void FadeScreen(float alpha) {}
    virtual void SetFadeTarget(float target) {}
    virtual void SaveScreenshotsToDisc() {}
    virtual bool IsThumbnailMode() { return false; }
    // The software cursor: an immediate sprite at the pointer (window pixels).
    virtual void DrawCursor(CResource* texture, const Vector3& windowPosition) {}

    // --- Editor picking and drawing ---
    virtual void BeginHitProxyPick() {}
    // The RGB bytes of one frame-buffer pixel; false when nothing can be read.
    virtual bool ReadPixel(int x, int y, unsigned char rgb[3]) { return false; }
    virtual void DrawSnapGrid(const Vector2& spacing) {}
};

// Node scripts become action queues run by runner nodes (the action manager).
class IActionServices
{
public:
    virtual ~IActionServices() = default;

    // A new runner for `lines` working on `target` (may be null), attached under `parent`; null when
    // no runner can be made. A queue already running for `target` is dropped first.
    virtual CNode* AddQueue(const std::vector<std::string>& lines, CNode* target, CNode* parent) { return nullptr; }
    virtual void SetQueueOwner(CNode* runner, CNode* owner) {}
    // Whether a script of `owner` may start one more runner now; asked before AddQueue, so a refused
    // script leaves the target's running queue alone.
    virtual bool MayStartScript(CNode* owner) { return true; }
    virtual CNode* GetActionForNode(CNode* target) { return nullptr; }
    // Drops the node's queues (it carries node bit 0x2000).
    virtual void OnNodeRelease(CNode* node) {}
    virtual void Clear() {}
};

// Sound and music (the audio system).
class IAudioServices
{
public:
    virtual ~IAudioServices() = default;
    // Every music channel stops (play ends).
    virtual void StopMusic() {}
    // Samples and music alike.
    virtual void StopAll() {}
};

// The resource manager.
class IResourceServices
{
public:
    virtual ~IResourceServices() = default;
    virtual void ReleaseUnused() {}
    virtual void SaveModifiedTiledMaps() {}
    // A texture kept loaded by the caller (the software cursor); null when unavailable.
    virtual CResource* AcquireTexture(const std::string& name) { return nullptr; }
};

// Fonts and the text nodes that use them.
class IFontServices
{
public:
    virtual ~IFontServices() = default;
    virtual void CheckFontChanges(CWorld* world) {}
};

// The debug console. The default writes to the log.
class IConsoleServices
{
public:
    virtual ~IConsoleServices() = default;
    virtual void Print(const std::string& line);
    virtual void DropStaleRenderObjects() {}
};

// The system object and the configuration record, which live in the application shell.
class ISystemServices
{
public:
    virtual ~ISystemServices() = default;

    // A system object exists.
    virtual bool Exists() { return false; }
    virtual bool IsShuttingDown() { return false; }
    // The system's node-destroyed event (editor use).
    virtual void OnNodeDestroyed(CNode* node) {}
    // Resources only a released sub-scene used go in the next tick.
    virtual void RequestReleaseRefCounted() {}
    // The system's paused flag (the whole tick is skipped while set).
    virtual void SetPaused(bool paused) {}

    // The configuration's scene-name substitution.
    virtual std::string GetSceneName(const std::string& name) { return name; }
    virtual bool IsThreadSafeInput() { return false; }
    virtual bool IsSoftwareCursor() { return false; }
    // Small touch screens: layout magnifies what would be too small to hit.
    virtual bool IsTablet() { return false; }
    virtual Vector2 GetDeviceResolution() { return Vector2(1024.0f, 768.0f); }
    // Asynchronous key state by virtual-key code.
    virtual bool IsKeyPressed(int virtualKey) { return false; }
};

// The installed service, or the do-nothing default. Installing null restores the default.
IRenderServices& RenderServices();
IActionServices& ActionServices();
IAudioServices& AudioServices();
IResourceServices& ResourceServices();
IFontServices& FontServices();
IConsoleServices& ConsoleServices();
ISystemServices& SystemServices();
void InstallRenderServices(IRenderServices* services);
void InstallActionServices(IActionServices* services);
void InstallAudioServices(IAudioServices* services);
void InstallResourceServices(IResourceServices* services);
void InstallFontServices(IFontServices* services);
void InstallConsoleServices(IConsoleServices* services);
void InstallSystemServices(ISystemServices* services);
