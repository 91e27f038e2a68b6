#pragma once
#include <memory>
#include <string>
#include <vector>

class CRenderPass;
class CTexture;
class TriangleBuffer;
struct RenderObject;
struct RenderTarget;

// Keeps render objects in named passes. This part holds the passes and the pooled render objects with
// their insert and release queues; drawing is still to come. Main thread only.
class CRenderer
{
public:
    static constexpr unsigned MaxPasses = 16; // the pass masks are 16 bits

    CRenderer();
    ~CRenderer();
    CRenderer(const CRenderer&) = delete;
    CRenderer& operator=(const CRenderer&) = delete;

    // A pass with identifier 1 << (passes so far), also stored in `id`; null (logged, `id` 0) past 16.
    CRenderPass* CreateRenderPass(const std::string& name, unsigned short& id, unsigned char priority);
    // By ascending priority; equal priorities keep their creation order.
    void ReorderRenderPasses();
    // The first pass whose identifier is in `mask`; null for an empty mask or none.
    CRenderPass* GetRenderPass(unsigned short mask) const;
    CRenderPass* GetRenderPassByName(const std::string& name) const;
    const std::vector<CRenderPass*>& GetRenderPasses() const { return m_RenderPasses; }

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

    // Render targets through GfxDriver. A square target whose texture is registered with the resource
    // manager under `name` (so sprites can show it); its index, or -1 when the driver cannot make one.
    int CreateRenderTarget(unsigned short size, unsigned format, const std::string& name, bool clear);
    // Binds a target (negative: the screen); a target with the clear flag is cleared to (1, 1, 1, 0).
    // Nothing happens when that index is bound already.
    void SetRenderTarget(signed char index);
    int GetCurrentRenderTarget() const { return m_CurrentRenderTarget; }
    RenderTarget* GetRenderTarget(int index) const;

    // A scratch buffer not used in this frame yet (cleared), or a new one.
    TriangleBuffer* GetTriangleBuffer();

    const std::vector<RenderObject*>& GetRenderObjects() const { return m_RenderObjects; }
    const std::vector<RenderObject*>& GetFreeRenderObjects() const { return m_FreeRenderObjects; }
    const std::vector<RenderObject*>& GetPendingInserts() const { return m_PendingInserts; }
    const std::vector<RenderObject*>& GetPendingReleases() const { return m_PendingReleases; }

private:
    void RemoveFromPasses(RenderObject* object);
    void FreeOwnedData(RenderObject* object);

    std::vector<RenderObject*> m_RenderObjects;
    std::vector<RenderObject*> m_FreeRenderObjects;
    std::vector<RenderObject*> m_PendingInserts;
    std::vector<RenderObject*> m_PendingReleases;
    std::vector<TriangleBuffer*> m_TriangleBuffers;
    std::vector<CRenderPass*> m_RenderPasses;
    signed char m_CurrentRenderTarget = -1;
    std::vector<RenderTarget*> m_RenderTargets;
    std::vector<CTexture*> m_OwnedTargetTextures; // made without a resource manager to hold them
};
