#include "app/Configuration.h"
#include "app/System.h"
#include "host/host.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformIO.h"
#include "core/ErrorSystem.h"
#include "core/Log.h"
#include "core/Name.h"
#include "core/RandomGenerator.h"
#include "files/FileManager.h"
#include "logic/ActionManager.h"
#include "online/AdsController.h"
#include "online/SocialGamingProvider.h"
#include "reflection/RTTISystem.h"
#include "render/RenderPass.h"
#include "render/Renderer.h"
#include "resources/FrameCounter.h"
#include "resources/ResourceManager.h"
#include "scene/Game.h"
#include "scene/GameWithInput.h"
#include "scene/Input.h"
#include "scene/World.h"
#include "scene/WorldServices.h"
#include "tests/support/QuietLog.h"
#include "tests/support/TestHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// A system on a headless host; with `pixels` an offscreen GL context when the machine has one.
class SystemTest : public testing::Test
{
protected:
    void Start(bool pixels)
    {
        m_Host = CreateTestHost(640, 480, pixels);
        ASSERT_EQ(m_Host->CreateWindow({0, 0, 640, 480}), EHostCreate::Ok);
        GLog = new CQuietLog;
        IErrorSystem::s_BreakOnAssert = false;
        m_System = new CSystem(&HostLookup, m_Host.get());
        m_System->SetTimeSource([this] { return m_Now; });
    }

    void StartGame()
    {
        GConfig->m_DeviceResolution = Vector2(640.0f, 480.0f);
        m_System->Initialize();
        GRenderer->SetViewportLayout(1024.0f, 768.0f, 0, 0, 640, 480);
        new CGameWithInput;
        m_System->StartGame();
    }

    void TearDown() override
    {
        delete m_System;
        m_Host.reset();
        // Made before the system, so left to its maker.
        delete GLog;
        GLog = nullptr;
    }

    std::unique_ptr<IHeadlessHost> m_Host;
    CSystem* m_System = nullptr;
    double m_Now = 100.0;
};
}

TEST_F(SystemTest, ServicesExistWhileTheSystemDoesAndAreGoneAfter)
{
    Start(false);
    struct Service
    {
        const char* name;
        const void* const* pointer;
    };
    const Service services[] = {
        {"GSystem", reinterpret_cast<const void* const*>(&GSystem)},
        {"GConfig", reinterpret_cast<const void* const*>(&GConfig)},
        {"GRTTI", reinterpret_cast<const void* const*>(&GRTTI)},
        {"GNames", reinterpret_cast<const void* const*>(&GNames)},
        {"GError", reinterpret_cast<const void* const*>(&GError)},
        {"GClock", reinterpret_cast<const void* const*>(&GClock)},
        {"GIO", reinterpret_cast<const void* const*>(&GIO)},
        {"GFileManager", reinterpret_cast<const void* const*>(&GFileManager)},
        {"GResourceManager", reinterpret_cast<const void* const*>(&GResourceManager)},
        {"GActionManager", reinterpret_cast<const void* const*>(&GActionManager)},
        {"GRand", reinterpret_cast<const void* const*>(&GRand)},
        {"GInput", reinterpret_cast<const void* const*>(&GInput)},
        {"GRenderer", reinterpret_cast<const void* const*>(&GRenderer)},
        {"GSocialGaming", reinterpret_cast<const void* const*>(&GSocialGaming)},
        {"GAdsController", reinterpret_cast<const void* const*>(&GAdsController)},
    };
    for (const Service& service : services)
        EXPECT_NE(*service.pointer, nullptr) << service.name;
    // The classes every scene names are known, the camera among them.
    EXPECT_NE(GRTTI->FindClassByString("CCamera"), nullptr);
    EXPECT_NE(GRTTI->FindClassByString("CSpriteNode"), nullptr);
    EXPECT_NE(GRTTI->FindClassByString("CPhysicsWorld2D"), nullptr);
    EXPECT_TRUE(SystemServices().Exists());

    StartGame();
    EXPECT_NE(GGame, nullptr);
    EXPECT_NE(GWorld->GetDefaultCamera(), nullptr);

    delete m_System;
    m_System = nullptr;
    for (const Service& service : services)
        EXPECT_EQ(*service.pointer, nullptr) << service.name;
    EXPECT_EQ(GGame, nullptr);
    EXPECT_EQ(GWorld, nullptr);
    EXPECT_FALSE(SystemServices().Exists());
    // The log came before the system: the process entry logs its last lines with it.
    EXPECT_NE(GLog, nullptr);
}

TEST_F(SystemTest, InitializeCreatesTheStandardPassesInPriorityOrder)
{
    Start(false);
    StartGame();
    struct Expected
    {
        const char* name;
        unsigned short id;
        bool camera;
    };
    const Expected passes[] = {{"Back2D", 1, false}, {"Back3D", 2, true},   {"Main3D", 4, true},
                               {"GUI2D", 8, false},  {"Final2D", 16, false}, {"Debug2D", 32, false}};
    ASSERT_EQ(GRenderer->GetRenderPasses().size(), 6u);
    for (size_t i = 0; i < 6; ++i)
    {
        const CRenderPass* pass = GRenderer->GetRenderPasses()[i];
        EXPECT_EQ(pass->m_Name, CName(passes[i].name));
        EXPECT_EQ(pass->m_Id, passes[i].id) << passes[i].name;
        EXPECT_EQ(pass->m_Viewport, GRenderer->GetViewport(0)) << passes[i].name;
        // The world's default camera is the camera of exactly the passes that use it.
        EXPECT_EQ(pass->m_Camera != nullptr, passes[i].camera) << passes[i].name;
    }
}

TEST_F(SystemTest, TickStepIsTheClockDifferenceClampedToAThirtiethOfASecond)
{
    Start(false);
    StartGame();
    unsigned frame = GFrameNr;

    // The first tick measures from zero and gets the clamp; so does a tick after a stall.
    const struct
    {
        double advance;
        float step;
    } ticks[] = {{0.0, CSystem::MaxStep}, {1.0 / 60.0, 1.0f / 60.0f}, {0.01, 0.01f}, {5.0, CSystem::MaxStep},
                 {0.0, 0.0f}};
    float time = 0.0f;
    for (const auto& tick : ticks)
    {
        m_Now += tick.advance;
        m_System->OnTick();
        EXPECT_NEAR(m_System->m_DeltaTime, tick.step, 1e-5f) << "after advancing " << tick.advance;
        time += tick.step;
    }
    EXPECT_NEAR(m_System->m_Time, time, 1e-4f);
    EXPECT_EQ(GFrameNr, frame + 5);
    EXPECT_NEAR(GGame->m_GameTime, time, 1e-4f);

    // Paused: nothing advances, not even the frame number.
    m_System->m_Paused = true;
    m_Now += 0.5;
    m_System->OnTick();
    EXPECT_EQ(GFrameNr, frame + 5);
    EXPECT_NEAR(m_System->m_Time, time, 1e-4f);
}

TEST_F(SystemTest, ReleaseRequestAndDestroyedObjectsAreHandledInTheTick)
{
    Start(false);
    StartGame();
    CNode* node = Cast<CNode>(CObject::CreateObjectStatic(CNode::GetStaticClass(), nullptr, 0, true));
    ASSERT_NE(node, nullptr);
    node->m_Name = "Doomed";
    GWorld->GetRootNode()->AddChild(node);
    node->Destroy();
    SystemServices().RequestReleaseRefCounted();
    EXPECT_TRUE(m_System->m_ReleaseRefCountedRequest);
    m_System->OnTick();
    EXPECT_FALSE(m_System->m_ReleaseRefCountedRequest);
    EXPECT_TRUE(CObject::s_ObjectsToDestroy.empty());
    EXPECT_EQ(GWorld->GetRootNode()->FindChildByName("Doomed"), nullptr);
}

TEST_F(SystemTest, AutomaticScreenshotsStartAtTheFirstTickAndFollowTheInterval)
{
    Start(true);
    if (!m_Host->HasPixels() || !GRenderer->CanDraw())
        GTEST_SKIP() << "no offscreen OpenGL context on this machine";
    StartGame();
    m_System->m_ScreenshotInterval = 2.0f;
    unsigned shots = 0;
    size_t before = GRenderer->GetNumPendingScreenshots();
    for (int i = 0; i < 130; ++i)
    {
        m_Now += 1.0 / 30.0;
        m_System->OnTick();
        if (i == 0)
        {
            EXPECT_EQ(GRenderer->GetNumPendingScreenshots(), before + 1) << "first shot at the first tick";
        }
    }
    shots = unsigned(GRenderer->GetNumPendingScreenshots() - before);
    // 130 ticks of 1/30 s (4.3 s): shots at 0 s, about 2 s and about 4 s.
    EXPECT_EQ(shots, 3u);
}
