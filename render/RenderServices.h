#pragma once
#include "scene/WorldServices.h"

class CRenderer;

// The scene's seam into the renderer and the camera nodes, installed by the renderer's constructor
// and taken out by its destructor. Main thread only.
class CRenderServices : public IRenderServices
{
public:
    explicit CRenderServices(CRenderer& renderer) : m_Renderer(renderer) {}

    CRenderPass* GetRenderPass(unsigned short mask) override;
    bool IsPerspectivePass(const CRenderPass* pass) override;
    Vector3 ScreenToPass(const CRenderPass* pass, const Vector3& windowPosition) override;
    void UpdateAllPasses() override;

    // Owned by `owner`; a paused node's object is never drawn into render targets.
    RenderObject* CreateRenderObject(CNode* owner, unsigned short passes, bool immediate, bool paused) override;
    void UpdateRenderObject(RenderObject* object) override;
    void ReleaseRenderObject(RenderObject* object) override;
    void DropStaleRenderObjects() override;
    void ResetStatistics() override;

    void AssignDefaultCamera(CNode* camera) override;
    void SetCameraLens(CNode* camera, float fov, float nearPlane, float farPlane) override;
    void UpdateCameraView(CNode* camera) override;
    void SetCameraRotation(CNode* camera, float pitch, float yaw) override;

    void FadeScreen(float alpha) override;
    void SetFadeTarget(float target) override;
    void SaveScreenshotsToDisc() override;
    bool IsThumbnailMode() override;
    void DrawCursor(CResource* texture, const Vector3& windowPosition) override;

    void BeginHitProxyPick() override;
    // (x, y) in window pixels, origin top-left.
    bool ReadPixel(int x, int y, unsigned char rgb[3]) override;
    void DrawSnapGrid(const Vector2& spacing) override;

private:
    CRenderer& m_Renderer;
};
