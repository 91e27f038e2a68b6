#pragma once
#include "core/math/Color.h"
#include "core/math/Rect.h"
#include "core/math/Vector3.h"
#include "render/GfxDriver.h"

#include <memory>
#include <string>
#include <vector>

class CEnum;
class CFontResource;
class CRenderPass;
class CRenderServices;
class CTexture;
class CViewport;
class Image;
class TriangleBuffer;
struct RenderObject;
struct RenderTarget;

// Render-pass identifiers of the standard passes, filled when they are created (CreateStandardRenderPasses
// or the system's own CreateRenderPass calls).
extern unsigned short RPASS_BACK_2D;
extern unsigned short RPASS_BACK_3D;
extern unsigned short RPASS_MAIN_3D;
extern unsigned short RPASS_GUI_2D;
extern unsigned short RPASS_FINAL_2D;
extern unsigned short RPASS_DEBUG_2D;

// Keeps everything to be drawn as render objects sorted into named passes and draws all passes once
// per frame through GfxDriver. Nodes never draw: they create render objects once and ask the renderer
// to re-sort or release them; one-frame ("immediate") objects vanish after the frame. One instance,
// GRenderer, owned by the system; it owns its viewports, passes, render objects and render targets,
// and (when it made it) the driver. While it exists the scene's IRenderServices is installed.
// Main thread only.
class CRenderer
{
public:
    static constexpr unsigned MaxPasses = 16; // the pass masks are 16 bits

    // Makes GfxDriver unless one exists (tests install their own) and initialises it with `lookup`
    // (the host's GL entry-point query; without one there is a single texture unit and no render
    // targets). Without a current GL context everything but drawing works.
    explicit CRenderer(GfxProcLookup lookup = nullptr, void* lookupContext = nullptr);
    virtual ~CRenderer();
    CRenderer(const CRenderer&) = delete;
    CRenderer& operator=(const CRenderer&) = delete;

    // Viewport 0 covers the device resolution at that reference size; loads "notex" when the resource
    // manager has it.
    virtual void Initialize();
    // This frame's statistics become the last frame's.
    virtual void BeginRender();
    // Releases, inserts, render targets, the clear, every enabled pass, the end-of-frame release.
    virtual void RenderAllPasses();
    // The driver back to its neutral state (and a flush in software-cursor mode).
    virtual void EndRender();

    // --- Passes ---
    // A pass with identifier 1 << (passes so far), also stored in `id`; null (logged, `id` 0) past 16.
    // The pass is added to the "ERenderPasses" enumeration and gets viewport 0.
    CRenderPass* CreateRenderPass(const std::string& name, unsigned short& id, unsigned char priority);
    // "Back2D" 50, "Back3D" 80, "Main3D" 100, "GUI2D" 150, "Final2D" 200, "Debug2D" 250 into the
    // RPASS_* globals, on viewport 0; the two 3D passes use the world's default camera.
    void CreateStandardRenderPasses();
    // By ascending priority; equal priorities keep their creation order.
    void ReorderRenderPasses();
    // The first pass whose identifier is in `mask`; null for an empty mask or none.
    CRenderPass* GetRenderPass(unsigned short mask) const;
    CRenderPass* GetRenderPassByName(const std::string& name) const;
    const std::vector<CRenderPass*>& GetRenderPasses() const { return m_RenderPasses; }
    CRenderPass* GetCurrentPass() const { return m_CurrentPass; }

    // --- Viewports (owned) ---
    CViewport* GetViewport(unsigned index) const;
    unsigned GetNumViewports() const { return unsigned(m_Viewports.size()); }
    // A new viewport of that reference size, appended; its index is GetNumViewports() - 1.
    CViewport* AddViewport(float refWidth, float refHeight);
    // After a mode switch: every renderer viewport gets that reference size and window rectangle.
    void SetViewportLayout(float refWidth, float refHeight, int x, int y, int width, int height);

    // --- Render objects ---
    // The last freed object or a new one, reset (white, line width 1, indexed triangles, colour material).
    // Immediate objects are queued for release at once and live one frame. Unless `noInsert` the object
    // waits for insertion into its passes at the next frame.
    RenderObject* CreateRenderObject(unsigned short passes, bool immediate, bool noInsert);
    // Re-sorts an object after a sort key changed (from the next frame on).
    void UpdateRenderObject(RenderObject* object);
    void ReleaseRenderObject(RenderObject* object);
    // Frees every queued release: out of the pass lists and the insert queue, owned data freed, onto
    // the free list.
    void ReleaseDestroyedRenderObject();
    // The frame's first steps: released objects leave their passes, waiting ones are sorted in.
    void ProcessPendingObjects();
    // One-frame objects that name an owner lose it and are not drawn (their nodes are gone).
    void DropStaleRenderObjects();

    // --- Render targets ---
    // A square target whose texture is registered with the resource manager under `name` (so sprites
    // can show it); its index, or -1 when the driver cannot make one.
    int CreateRenderTarget(unsigned short size, unsigned format, const std::string& name, bool clear);
    // Binds a target (negative: the screen); a target with the clear flag is cleared to (1, 1, 1, 0).
    // Nothing happens when that index is bound already.
    void SetRenderTarget(signed char index);
    int GetCurrentRenderTarget() const { return m_CurrentRenderTarget; }
    RenderTarget* GetRenderTarget(int index) const;
    bool IsRenderingToTarget() const { return m_RenderingToTarget; }

    // --- Screen ---
    // An immediate black quad of that alpha over the "Debug2D" pass, above everything.
    void FadeScreen(float alpha);
    // Moves m_FadeCurrent toward m_FadeTarget by (target - current) x step x 4.
    void UpdateFade(float step);
    // Queues a copy of the "Final2D" pass's pixels (viewport 0 without it) for SaveScreenshotsToDisc.
    void SaveScreenshot(const std::string& fileName);
    // Writes every queued capture as PNG (relative names below the documents folder when there is a
    // file manager; missing folders are made) and frees it. The number written.
    unsigned SaveScreenshotsToDisc();
    size_t GetNumPendingScreenshots() const { return m_PendingScreenshots.size(); }
    // Whether drawing reaches a GL context.
    bool CanDraw() const;

    // --- Helpers; each returns the render object ---
    // A textured (or, without texture, coloured) quad with its own matrix: translation `position`,
    // the Euler rotation only when all three angles are non-zero, scale (size.x, size.y, 1), moved so
    // that `pivot` (unit-quad coordinates) lands on `position`.
    RenderObject* AddSprite(unsigned short pass, CTexture* texture, const Vector3& position, const Vector3& size,
                            const Vector3& pivot, const Vector3& rotation, const Color& color, int blendMode,
                            bool immediate);
    // Outline as a closed 5-point line strip in world space; `flipY` draws the height downwards.
    RenderObject* AddRect(unsigned short pass, const FRect& rect, const Color& color, bool unused,
                          bool flipY, bool immediate);
    // Immediate line strip of segments + 1 points.
    RenderObject* AddCircle(unsigned short pass, const Vector3& centre, float radius, const Color& color,
                            bool unused, int segments);
    // Immediate line segments (pairs of points) in world space.
    RenderObject* AddLines(unsigned short pass, const std::vector<Vector3>& points, const Color& color);
    // Text through the fonts of the GUI layer (render/RenderText.h); null without a font or glyphs.
    // AddText is immediate; AddTextBuffered keeps `buffer` (the caller's) and is retained.
    RenderObject* AddText(unsigned short pass, const char* fontName, const Vector3& position, const Color& color,
                          const char* format, ...);
    RenderObject* AddTextBuffered(unsigned short pass, CFontResource* font, const Vector3& position,
                                  const Color& color, TriangleBuffer* buffer, const char* text);
    // A scratch buffer not used in this frame yet (cleared), or a new one.
    TriangleBuffer* GetTriangleBuffer();
    // Consistency check: logs objects listed in passes they are not in the mask of, and the count.
    unsigned CheckLostRenderObjects() const;
    // Draw at once through the driver's immediate calls (editor fragments).
    static void DrawLine(const Vector3& from, const Vector3& to, const Color& color);
    static void ClearScreen(const Color& color);

    const std::vector<RenderObject*>& GetRenderObjects() const { return m_RenderObjects; }
    const std::vector<RenderObject*>& GetFreeRenderObjects() const { return m_FreeRenderObjects; }
    const std::vector<RenderObject*>& GetPendingInserts() const { return m_PendingInserts; }
    const std::vector<RenderObject*>& GetPendingReleases() const { return m_PendingReleases; }
    size_t GetNumTriangleBuffers() const { return m_TriangleBuffers.size(); }

    // The reflected "ERenderPasses" enumeration (shared with CNode's "RenderPasses" property).
    static CEnum* s_RenderPassesEnum;

    // --- State read and set by the system, the world and the game ---
    bool m_Initialized = false;
    CTexture* m_NoTexture = nullptr;
    int m_Triangles = 0, m_DrawCalls = 0, m_Objects = 0;
    int m_LastTriangles = 0, m_LastDrawCalls = 0, m_LastObjects = 0;
    signed char m_FlushDelay = 0;
    bool m_DebugPhysics = false;
    bool m_ThumbnailMode = false;
    float m_FadeTarget = 0.0f;
    float m_FadeCurrent = 0.0f;
    // The configuration's frame-buffer switches, mirrored here by the system (this layer cannot see
    // the configuration): no render-target passes at all / render targets every second frame only.
    bool m_NoFrameBuffer = false;
    bool m_ToggleRenderTargets = false;

private:
    void RemoveFromPasses(RenderObject* object);
    void FreeOwnedData(RenderObject* object);
    void RenderTargetPasses();
    Color BackgroundColor() const;

    std::vector<RenderObject*> m_RenderObjects;
    std::vector<RenderObject*> m_FreeRenderObjects;
    std::vector<RenderObject*> m_PendingInserts;
    std::vector<RenderObject*> m_PendingReleases;
    std::vector<TriangleBuffer*> m_TriangleBuffers;
    std::vector<CRenderPass*> m_RenderPasses;
    CRenderPass* m_CurrentPass = nullptr;
    std::vector<CViewport*> m_Viewports;
    signed char m_CurrentRenderTarget = -1;
    bool m_RenderingToTarget = false;
    bool m_RenderTargetsThisFrame = true;
    std::vector<RenderTarget*> m_RenderTargets;
    std::vector<CTexture*> m_OwnedTargetTextures; // made without a resource manager to hold them
    std::vector<Image*> m_PendingScreenshots;
    std::vector<std::string> m_PendingScreenshotNames;
    std::unique_ptr<CGfxDriverGL> m_OwnedDriver;
    std::unique_ptr<CRenderServices> m_Services;
};

// The one renderer, owned by the system; null before and after.
extern CRenderer* GRenderer;
