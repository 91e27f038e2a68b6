// The pointer reaches the play plane through the level camera at any window size: window pixels go to
// reference units through the level viewport, then through the camera onto z = 0.
#include "game/app/GamePointer.h"

#include "render/Camera.h"
#include "render/Viewport.h"
#include "scene/WorldServices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class CWindowOfSize : public ISystemServices
{
public:
    explicit CWindowOfSize(Vector2 size) : m_Size(size) { InstallSystemServices(this); }
    ~CWindowOfSize() override { InstallSystemServices(nullptr); }
    Vector2 GetDeviceResolution() override { return m_Size; }
    Vector2 m_Size;
};
} // namespace

TEST(GamePointer, WindowPointsLandOnThePlayPlaneUnderThePointer)
{
    // 13 units away at 60 degrees: 7.5055 units from the centre to the top edge, 4:3 across.
    const float halfHeight = 13.0f * std::tan(30.0f * 3.14159265f / 180.0f);
    const float halfWidth = halfHeight * 4.0f / 3.0f;
    const float cx = -0.4f;
    struct Case
    {
        const char* name;
        Vector2 window;             // window size, pixels
        int viewX, viewY, viewW, viewH; // the level's picture inside it (side bars in full screen)
        Vector2 pixel;              // window pixel, origin top-left
        Vector2 world;
    };
    const Case cases[] = {
        {"1024x768 centre", {1024, 768}, 0, 0, 1024, 768, {512, 384}, {cx, 0}},
        {"1024x768 top left", {1024, 768}, 0, 0, 1024, 768, {0, 0}, {cx - halfWidth, halfHeight}},
        {"1024x768 bottom right", {1024, 768}, 0, 0, 1024, 768, {1024, 768}, {cx + halfWidth, -halfHeight}},
        {"1024x768 a quarter in", {1024, 768}, 0, 0, 1024, 768, {256, 192}, {cx - halfWidth / 2, halfHeight / 2}},
        {"1920x1080 centre", {1920, 1080}, 240, 0, 1440, 1080, {960, 540}, {cx, 0}},
        {"1920x1080 picture's top left", {1920, 1080}, 240, 0, 1440, 1080, {240, 0}, {cx - halfWidth, halfHeight}},
        {"1920x1080 picture's right edge", {1920, 1080}, 240, 0, 1440, 1080, {1680, 540}, {cx + halfWidth, 0}},
        {"1920x1080 a quarter in", {1920, 1080}, 240, 0, 1440, 1080, {600, 270}, {cx - halfWidth / 2, halfHeight / 2}},
    };
    CCamera* camera = CObject::CreateObject<CCamera>();
    camera->m_FOV = CGamePointer::CameraFieldOfView;
    camera->SetRotation(0.0f, 0.0f);
    camera->SetPosition(Vector3(cx, 0.0f, CGamePointer::CameraDistance));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CWindowOfSize window(c.window);
        CViewport viewport;
        viewport.m_RefSize = Vector2(1024.0f, 768.0f);
        viewport.SetViewRect(c.viewX, c.viewY, c.viewW, c.viewH);
        const Vector3 pass = viewport.ScreenToView(Vector3(c.pixel.x, c.pixel.y, 0.0f));
        const Vector3 world = CGamePointer::PassToWorld(*camera, viewport.m_RefSize, pass);
        EXPECT_NEAR(world.x, c.world.x, 1e-3f);
        EXPECT_NEAR(world.y, c.world.y, 1e-3f);
        EXPECT_EQ(world.z, 0.0f);
        // Replays go the other way: from the world point back to the same pass point.
        const Vector3 back = CGamePointer::WorldToPass(*camera, viewport.m_RefSize, c.world);
        EXPECT_NEAR(back.x, pass.x, 0.05f);
        EXPECT_NEAR(back.y, pass.y, 0.05f);
    }
    camera->Release();
}

// A camera that cannot see the plane (looking along it) leaves the pointer where it was, finite.
TEST(GamePointer, ACameraParallelToThePlaneGivesAFinitePoint)
{
    CCamera* camera = CObject::CreateObject<CCamera>();
    camera->SetRotation(90.0f, 0.0f);
    camera->SetPosition(Vector3(0.0f, 0.0f, 0.0f));
    const Vector3 world = CGamePointer::PassToWorld(*camera, Vector2(1024.0f, 768.0f), Vector3(512.0f, 384.0f, 0.0f));
    EXPECT_TRUE(std::isfinite(world.x) && std::isfinite(world.y));
    camera->Release();
}
