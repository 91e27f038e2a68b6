// Viewports (window pixels to reference units), camera nodes and the render classes' registration.
#include "RenderTestSupport.h"

#include "reflection/Enum.h"
#include "reflection/RTTISystem.h"
#include "render/Camera.h"
#include "render/Material.h"
#include "render/RenderPass.h"
#include "render/RenderRegistration.h"
#include "render/Renderer.h"
#include "render/Viewport.h"

#include <cmath>

using namespace RenderTest;

namespace
{
void ExpectNear(const Vector3& got, const Vector3& expected, float tolerance, const std::string& what)
{
    // Checks each component separately, labelled with what.
    EXPECT_NEAR(got.x, expected.x, tolerance) << what;
    EXPECT_NEAR(got.y, expected.y, tolerance) << what;
    EXPECT_NEAR(got.z, expected.z, tolerance) << what;
}

class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Camera = CObject::CreateObject<CCamera>(); }
    void TearDown() override
    {
        // Releases the camera, and the next call frees it within the test.
        m_Camera->Release();
        CObject::ReleaseDestroyedObjects();
    }
    CCamera* m_Camera = nullptr;
};
}

TEST(ViewportTest, WindowPointsMapToReferenceUnits)
{
    struct SCase
    {
        const char* what;
        float deviceW, deviceH;
        int x, y, w, h;
        float rotation;
        Vector3 window, expected;
    };
    // The reference size is 1024 x 768. In a 1280-wide window one reference unit is 1.25 pixels,
    // so 640 maps to 512. In the pillarbox case the rect starts at 240 and is 1440 wide, so (960 -
    // 240) / 1.40625 = 512.
    const SCase cases[] = {
        {"windowed 1280 x 960", 1280, 960, 0, 0, 1280, 960, 0, {640, 480, 0}, {512, 384, 0}},
        {"windowed 1280 x 960, corner", 1280, 960, 0, 0, 1280, 960, 0, {1280, 960, 0}, {1024, 768, 0}},
        {"full screen 1920 x 1080, pillarbox origin", 1920, 1080, 240, 0, 1440, 1080, 0, {240, 0, 0}, {0, 0, 0}},
        {"full screen 1920 x 1080, centre", 1920, 1080, 240, 0, 1440, 1080, 0, {960, 540, 0}, {512, 384, 0}},
        {"native size", 1024, 768, 0, 0, 1024, 768, 0, {17, 33, 0}, {17, 33, 0}},
        {"upside down", 1024, 768, 0, 0, 1024, 768, 180, {0, 0, 0}, {1024, 768, 0}},
    };
    for (const SCase& c : cases)
    {
        // The fake services give each case its own device size for the duration of that case.
        CFakeSystemServices system(c.deviceW, c.deviceH);
        CViewport viewport;
        viewport.m_RefSize = Vector2(1024, 768);
        viewport.m_Rotation = c.rotation;
        viewport.SetViewRect(c.x, c.y, c.w, c.h);
        EXPECT_EQ(viewport.m_Width, c.w) << c.what;
        ExpectNear(viewport.ScreenToView(c.window), c.expected, 1e-3f, c.what);
    }
}

TEST(ViewportTest, AnEmptyViewportKeepsAFiniteMapping)
{
    CFakeSystemServices system;
    CViewport viewport;
    // A zero-sized rect must still map to finite values rather than dividing by zero.
    viewport.SetViewRect(0, 0, 0, 0);
    const Vector3 mapped = viewport.ScreenToView(Vector3(10, 20, 0));
    EXPECT_TRUE(std::isfinite(mapped.x) && std::isfinite(mapped.y));
}

TEST_F(CameraTest, RotationWrapsIntoOneTurnAndIsKeptInTheTransform)
{
    EXPECT_EQ(m_Camera->GetTickPriority(), 250);
    EXPECT_TRUE(m_Camera->HasFlag(CNode::NF_Tickable));
    // Angles are wrapped into [0, 360): -30 becomes 330 and 370 becomes 10.
    m_Camera->SetRotation(-30.0f, 370.0f);
    ExpectNear(m_Camera->GetRotation(), Vector3(330, 10, 0), 1e-4f, "(-30, 370)");
    EXPECT_NEAR(m_Camera->GetPitch(), 330.0f, 1e-4f);
    EXPECT_NEAR(m_Camera->GetYaw(), 10.0f, 1e-4f);
    m_Camera->SetRotation(720.0f, -720.0f);
    ExpectNear(m_Camera->GetRotation(), Vector3(0, 0, 0), 1e-4f, "whole turns");
}

TEST_F(CameraTest, ViewMatrixMovesTheWorldAgainstTheCamera)
{
    m_Camera->SetPosition(Vector3(0, 0, 15));
    // The view matrix translates by minus the camera position: z 15 becomes -15.
    ExpectNear(m_Camera->GetViewMatrix().GetTranslation(), Vector3(0, 0, -15), 1e-5f, "translation");
    ExpectNear(m_Camera->GetViewMatrix().TransformPoint(Vector3(1, 2, 0)), Vector3(1, 2, -15), 1e-5f, "a point");

    // Turned by 90 degrees about y: a point on the camera's left ends up in front of it.
    m_Camera->SetPosition(Vector3(0, 0, 0));
    m_Camera->SetRotation(0.0f, 90.0f);
    // After a yaw of 90, the point at x -1 lands at z 1.
    ExpectNear(m_Camera->GetViewMatrix().TransformPoint(Vector3(-1, 0, 0)), Vector3(0, 0, 1), 1e-5f, "yaw 90");

    Vector3 forward, right, up;
    // With zero rotation, forward is +z, right is +x and up is +y.
    m_Camera->SetRotation(0.0f, 0.0f);
    m_Camera->GetCameraVectors(forward, right, up);
    ExpectNear(forward, Vector3(0, 0, 1), 1e-5f, "forward");
    ExpectNear(right, Vector3(1, 0, 0), 1e-5f, "right");
    ExpectNear(up, Vector3(0, 1, 0), 1e-5f, "up");
}

TEST_F(CameraTest, EditorHelpersFollowTheLensAndTheAxes)
{
    m_Camera->SetPosition(Vector3(0, 0, 10));
    // At distance 10 this is tan(30°) · 10 · 0.3, about 1.732.
    EXPECT_NEAR(m_Camera->CalcScreenSizeRatio(Vector3(0, 0, 0)), std::tan(30.0f * 3.14159265f / 180.0f) * 10 * 0.3f,
                1e-4f);
    // Movement along the right vector gives 0.05 for x 5, and movement against the up vector gives
    // -0.07 for y 7.
    EXPECT_NEAR(m_Camera->CalcMouseMovement(Vector3(1, 0, 0), 5, 7), 0.05f, 1e-6f) << "x follows the right vector";
    EXPECT_NEAR(m_Camera->CalcMouseMovement(Vector3(0, -1, 0), 5, 7), -0.07f, 1e-6f) << "down: against the up vector";
}

TEST(RenderRegistrationTest, CameraAndMaterialsAreKnownByName)
{
    RegisterRenderClasses();
    CClass* camera = GRTTI->FindClassByString("CCamera");
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->IsBasedOn(CNode::GetStaticClass()));
    EXPECT_FALSE(camera->IsAbstract());
    // CreateRenderPass is checked here as a camera property as well.
    for (const char* name : {"FOV", "NearClipPlane", "FarClipPlane", "CreateRenderPass"})
        EXPECT_NE(camera->FindProperty(CName(name)), nullptr) << name;

    CClass* material = GRTTI->FindClassByString("CMaterial");
    ASSERT_NE(material, nullptr);
    EXPECT_TRUE(material->IsAbstract());
    const std::pair<const char*, const char*> family[] = {{"CMaterialColor", "CMaterial"},
                                                          {"CMaterialTexture", "CMaterial"},
                                                          {"CMaterialColoredTexture", "CMaterial"},
                                                          {"CMaterialUV", "CMaterialColoredTexture"},
                                                          {"CMaterialTransform", "CMaterialUV"}};
    // Each material class must derive from the base listed next to it, so the chain runs
    // CMaterialTransform, CMaterialUV, CMaterialColoredTexture, CMaterial.
    for (const auto& [name, base] : family)
    {
        CClass* cls = GRTTI->FindClassByString(name);
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_TRUE(cls->IsBasedOn(GRTTI->FindClassByString(base))) << name;
    }
}

TEST(RenderRegistrationTest, PassesBecomeOptionsOfTheSharedEnumeration)
{
    CFakeSystemServices system;
    CRenderer renderer;
    renderer.CreateStandardRenderPasses();
    // The renderer and CNode must share one pass enumeration object.
    ASSERT_EQ(CRenderer::s_RenderPassesEnum, CNode::GetRenderPassesEnum());
    int value = 0;
    ASSERT_TRUE(CRenderer::s_RenderPassesEnum->FindValue(CName("Main3D"), value));
    // Main3D takes the third bit, after Back2D at 1; Debug2D sits at 32.
    EXPECT_EQ(value, 4);
    EXPECT_EQ(RPASS_BACK_2D, 1);
    EXPECT_EQ(RPASS_DEBUG_2D, 32);
    CName option;
    ASSERT_TRUE(CRenderer::s_RenderPassesEnum->FindName(RPASS_FINAL_2D, option));
    EXPECT_EQ(option, CName("Final2D"));
    // Main3D draws with the default camera, while GUI2D uses no default camera and draws through
    // viewport 0.
    EXPECT_TRUE(renderer.GetRenderPassByName("Main3D")->m_UsesDefaultCamera);
    EXPECT_FALSE(renderer.GetRenderPassByName("GUI2D")->m_UsesDefaultCamera);
    EXPECT_EQ(renderer.GetRenderPassByName("GUI2D")->m_Viewport, renderer.GetViewport(0));
}
