#pragma once
#include "core/Name.h"
#include "core/math/Color.h"
#include "core/math/Matrix.h"
#include "core/math/Rect.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/math/ViewFrustum.h"
#include "render/RenderObject.h"
#include "render/SpriteBatch.h"

#include <cstdint>
#include <vector>

class CCamera;
class CViewport;
struct RenderObject;
struct SpriteBatch;

// A layer of the picture: a viewport, an optional camera (perspective with one, orthographic 2D in
// reference pixels with y down without), an optional render target and sprite batch, and the draw
// list kept sorted for few state changes (RenderOrder.h). Created and owned by the renderer; the
// viewport, camera and batch are borrowed. Main thread only.
class CRenderPass
{
public:
    uint16_t m_Id = 0;      // a single bit
    uint8_t m_Priority = 0; // drawing order after ReorderRenderPasses, lower first
    CName m_Name;
    CCamera* m_Camera = nullptr;
    CViewport* m_Viewport = nullptr;
    SpriteBatch* m_Batch = nullptr;
    Color m_TargetColor = Color(0.75f, 0.75f, 0.75f, 1.0f); // every object's colour in a render target
    Vector2 m_TargetOffset;                                  // added to the projection in a render target
    Matrix m_Projection;                                     // with the viewport's rotation
    Matrix m_ProjectionNoRotation;
    ViewFrustum m_Frustum;
    float m_Aspect = 1.0f;
    bool m_UsesDefaultCamera = false; // the world's default camera becomes this pass's camera
    std::vector<RenderObject*> m_Objects; // kept in draw order
    int m_RenderTarget = -1;
    bool m_Disabled = false;
    bool m_Rendering = false; // inside the renderer's main loop
    Vector3 m_VisibleMin = Vector3(3.402823466e+38f, 3.402823466e+38f, 3.402823466e+38f);
    Vector3 m_VisibleMax = Vector3(-3.402823466e+38f, -3.402823466e+38f, -3.402823466e+38f);
    // Neighbouring alpha-blended sprites on one texture are drawn with one call (the list order makes
    // them neighbours), and so are the quad lists of one layer, blend mode and texture (particles); off,
    // every object is a draw call of its own.
    bool m_MergeRuns = true;

    // Takes the object out of the list if it is there.
    void Remove(RenderObject* object);

    // Projection (and, for a camera pass, view, frustum and visible rectangle of z = 0) from the
    // viewport and camera. Nothing when the list is empty, unless forced.
    void Update(bool force);
    // Draws the list (and the batch) with the current render target.
    void Render();
    // Viewport, projection and view, for code that draws directly (physics debug view).
    void SetActive();
    void LoadProjectionMatrix(bool toTarget);
    void LoadViewMatrix();
    const Matrix& GetProjectionMatrix() const { return m_Projection; }
    const ViewFrustum& GetFrustum() const { return m_Frustum; }
    float GetAspect() const { return m_Aspect; }
    // The viewport, or the renderer's first one.
    CViewport* GetViewport() const;
    // The camera's view matrix, or the identity.
    const Matrix& GetViewMatrix() const;

    // The full driver state for one object: look, data, matrices. False when it cannot be drawn.
    bool SetupForRenderObject(RenderObject* object);
    // Merges this frame's sprites on the batch atlas into one object listed where the first of them is.
    void BuildBatch();

    // World point -> reference pixels (camera passes; a 2D pass returns the point).
    Vector3 CalcScreenPos(const Vector3& world) const;
    // The point of the plane z = planeZ under the reference-pixel position (x, y).
    Vector3 Calc3DPointFromScreen(int x, int y, float planeZ) const;
    // One pixel of the current frame buffer (window pixels, origin top-left), components / 255.
    Color GetPixelColor(int x, int y) const;

private:
    const FRect* m_AppliedClip = nullptr;
    bool m_ClipApplied = false;
    void UpdateVisibleRect(const Matrix& viewProjection);
    // The owner's scissor rectangle (reference units of a 2D pass), or null: perspective passes and
    // turned viewports are not clipped.
    const FRect* ClipOf(const RenderObject* object) const;
    // Sets the driver's scissor for the object when it differs from the one in force.
    void ApplyClip(const FRect* clip);
    bool IsDrawn(const RenderObject* object, bool toTarget) const;
    // The end of the run of mergeable objects that starts at `first` (first + 1: no run).
    size_t FindRun(size_t first, bool toTarget) const;
    // Draws objects [first, end) as one indexed call; the number of objects drawn.
    int DrawRun(size_t first, size_t end, bool toTarget);
    // Draws the quad lists (RenderBatch_internal.h) from `first` on that share its layer, clip rectangle,
    // blend mode and texture as one call, marking them in m_QuadListDone; the number drawn (0: none
    // joined the first, which is then drawn as usual).
    int DrawQuadLists(size_t first, bool toTarget);
    void DrawOne(RenderObject* object);

    Matrix m_ModelView; // scratch for view x object matrix
    RenderObject m_RunObject;
    std::vector<BatchVertex> m_RunVertices;
    std::vector<uint16_t> m_RunIndices;
    std::vector<uint8_t> m_QuadListDone; // per listed object, this Render call
    std::vector<size_t> m_QuadListMembers;
    std::vector<unsigned> m_QuadListVertices;
};
