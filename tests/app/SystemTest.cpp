/*
 * Drives the engine's system object on a headless test host and checks its life cycle: which
 * global services exist while it lives and after it is deleted, the classes registered at start,
 * the order in which installed modules are called, the standard render passes, how each tick's
 * step is measured and clamped, deferred destruction and automatic screenshots. Start builds the
 * host, its window, a quiet log and the system, whose clock reads m_Now, so every test moves time
 * by hand. StartGame must follow Start. TearDown deletes the system, then the host, then the log.
 */
#include "app/AppWindow.h"
#include "app/Configuration.h"
#include "app/EngineClient.h"
#include "app/System.h"
#include "app/SystemModule.h"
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
#include "reflection/Class.h"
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
    // With pixels set, the host is asked for an offscreen GL context; tests that need pixels still
    // check HasPixels, since the machine may have none.
    void Start(bool pixels)
    {
        m_Host = CreateTestHost(640, 480, pixels);
        // An ASSERT inside a helper leaves only Start, not the calling test.
        ASSERT_EQ(m_Host->CreateWindow({0, 0, 640, 480}), EHostCreate::Ok);
        // The log exists before the system and outlives it; TearDown deletes it last.
        GLog = new CQuietLog;
        IErrorSystem::s_BreakOnAssert = false;
        m_System = new CSystem(&HostLookup, m_Host.get());
        // The lambda captures this, so the fixture must outlive the system; each tick's step comes
        // from how far tests have moved m_Now.
        m_System->SetTimeSource([this] { return m_Now; });
    }

    // Resolution is set before Initialize; the viewport layout maps 1024 x 768 reference units
    // onto the 640 x 480 window after it.
    void StartGame()
    {
        GConfig->m_DeviceResolution = Vector2(640.0f, 480.0f);
        m_System->Initialize();
        GRenderer->SetViewportLayout(1024.0f, 768.0f, 0, 0, 640, 480);
        // The game is not kept here; GGame is set once it exists and is null again after the
        // system is deleted.
        new CGameWithInput;
        m_System->StartGame();
    }

    void TearDown() override
    {
        // Tests that delete the system themselves set m_System to null, which makes this delete do
        // nothing.
        delete m_System;
        m_Host.reset();
        // Made before the system, so left to its maker.
        delete GLog;
        GLog = nullptr;
    }

    std::unique_ptr<IHeadlessHost> m_Host;
    CSystem* m_System = nullptr;
    // Fake clock in seconds; it starts at 100, yet the first tick still gets the clamped step.
    double m_Now = 100.0;
};
}

TEST_F(SystemTest, ServicesExistWhileTheSystemDoesAndAreGoneAfter)
{
    Start(false);
    struct Service
    {
        const char* name;
        // Points at the global itself, not its value, so the same table reads each service again
        // after the system is gone.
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
    // Every service exists after construction alone, before StartGame.
    for (const Service& service : services)
        EXPECT_NE(*service.pointer, nullptr) << service.name;
    // The classes every scene names are known, the camera among them.
    EXPECT_NE(GRTTI->FindClassByString("CCamera"), nullptr);
    EXPECT_NE(GRTTI->FindClassByString("CSpriteNode"), nullptr);
    EXPECT_NE(GRTTI->FindClassByString("CPhysicsWorld2D"), nullptr);
    EXPECT_TRUE(SystemServices().Exists());

    // Starting the game adds the game and the world's default camera.
    StartGame();
    EXPECT_NE(GGame, nullptr);
    EXPECT_NE(GWorld->GetDefaultCamera(), nullptr);

    // Nulled so TearDown does not delete the system again.
    delete m_System;
    m_System = nullptr;
    // Deleting the system clears every one of these globals, as well as the game, the world and
    // the services record.
    for (const Service& service : services)
        EXPECT_EQ(*service.pointer, nullptr) << service.name;
    EXPECT_EQ(GGame, nullptr);
    EXPECT_EQ(GWorld, nullptr);
    EXPECT_FALSE(SystemServices().Exists());
    // The log came before the system: the process entry logs its last lines with it.
    EXPECT_NE(GLog, nullptr);
}

TEST_F(SystemTest, EveryEngineClassIsRegisteredAtStartWithItsEditorCategory)
{
    Start(false);
    // Known by name before any scene is loaded, each in the group editors show it under.
    const struct
    {
        const char* cls;
        const char* category;
    } categories[] = {
        {"CNode", "Node"},
        {"CResource", "Resource"},
        {"CMotionResource", "Resource"},
        {"CTexture", ""},
        {"CDrawableNode", "Drawable"},
        {"CMotionBlurNode", "Drawable"},
        {"CSpriteNode", "Drawable/Sprite"},
        {"CSpriteDeformerTexture", "Drawable/Sprite"},
        {"CSpriteDeformerGrid", "Drawable/Sprite"},
        {"CSpriteDeformerVerts", "Drawable/Sprite"},
        {"CAnimatedSpriteNode", "Drawable/Sprite"},
        {"CMotionSpriteNode", "Drawable/Sprite"},
        {"CEditPointNode", "Editor"},
        {"CCamera", "Logic"},
        {"CSubSceneNode", "Logic"},
        {"CPropertyModifierNode", "Logic"},
        {"CActionNode", "Logic"},
        {"CPhysicsWorld", "Physics"},
        {"CPhysicsWorld2D", "Physics 2D"},
        {"CPhysicsShape2DCircle", "Physics 2D"},
        {"CPhysicsJoint2DNode", "Physics 2D"},
        {"CPhysicsRopeJoint2DNode", "Physics 2D"},
        {"CWorld", "World"},
        {"CMaterial", ""},
        {"CMaterialTransform", ""},
    };
    for (const auto& entry : categories)
    {
        CClass* cls = GRTTI->FindClassByString(entry.cls);
        // Stops at the first missing class, so GetCategory is never called through a null pointer.
        ASSERT_NE(cls, nullptr) << entry.cls;
        EXPECT_EQ(cls->GetCategory(), CName(entry.category)) << entry.cls;
    }
    // Bases that no scene may instantiate.
    for (const char* name : {"CMaterial", "CDrawableNode", "CPhysicsWorld", "CPhysicsShape2D", "CPhysicsJoint2DNode"})
        EXPECT_TRUE(GRTTI->FindClassByString(name)->IsAbstract()) << name;
    // These must stay instantiable; CMaterialColor is checked only here, not in the category
    // table.
    for (const char* name : {"CNode", "CSpriteNode", "CMaterialColor", "CPhysicsWorld2D"})
        EXPECT_FALSE(GRTTI->FindClassByString(name)->IsAbstract()) << name;
}

// Later subsystems (fonts, console, audio, effect caches) plug into fixed places of the start-up, tick
// and shutdown; each call sees exactly the services that exist at that place.
TEST_F(SystemTest, SubsystemSlotsRunInTheirPlaces)
{
    // Each call records the module name, the call and a five-letter mask of which globals exist at
    // that moment: resource manager, action manager, input, renderer, game; a dash marks one that
    // is null.
    struct CRecordingModule : ISystemModule
    {
        std::string m_Name;
        std::vector<std::string>* m_Calls = nullptr;
        void Note(const char* what)
        {
            std::string line = m_Name + "." + what;
            // What the slot may rely on, and what it may not.
            line += GResourceManager ? " R" : " -";
            line += GActionManager ? "A" : "-";
            line += GInput ? "I" : "-";
            line += GRenderer ? "G" : "-";
            line += GGame ? "W" : "-";
            m_Calls->push_back(line);
        }
        void Create() override { Note("Create"); }
        void OnTick(float) override { Note("OnTick"); }
        void StopAll() override { Note("StopAll"); }
        void ReleaseCaches() override { Note("ReleaseCaches"); }
        void Destroy() override { Note("Destroy"); }
        void OnActivate(bool active) override { Note(active ? "Resume" : "Pause"); }
    };
    std::vector<std::string> calls;
    // Installed before Start, so their Create calls happen while the system is being constructed.
    CRecordingModule modules[4];
    const char* names[] = {"Fonts", "Console", "Audio", "Effects"};
    const ESystemSlot slots[] = {ESystemSlot::Fonts, ESystemSlot::Console, ESystemSlot::Audio, ESystemSlot::Effects};
    for (int i = 0; i < 4; ++i)
    {
        modules[i].m_Name = names[i];
        modules[i].m_Calls = &calls;
        InstallSystemModule(slots[i], &modules[i]);
    }

    Start(false);
    // Effects gets no Create; Fonts sees only the resource manager, Console also actions and
    // input, and Audio also the renderer.
    EXPECT_EQ(calls, (std::vector<std::string>{"Fonts.Create R----", "Console.Create RAI--", "Audio.Create RAIG-"}));
    calls.clear();
    StartGame();
    m_Now += 0.02;
    m_System->OnTick();
    // Only Audio and Console tick, Audio first, and both see the game.
    EXPECT_EQ(calls, (std::vector<std::string>{"Audio.OnTick RAIGW", "Console.OnTick RAIGW"}));
    calls.clear();
    {
        // Losing and regaining the user's focus pauses and resumes the sound.
        CAppWindow window(*m_Host);
        // A client over a window on the same host; focus loss and gain reach Audio alone, as Pause
        // then Resume.
        CEngineClient client(window);
        client.OnActivate(false);
        client.OnActivate(true);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"Audio.Pause RAIGW", "Audio.Resume RAIGW"}));
    calls.clear();
    delete m_System;
    m_System = nullptr;
    // Shutdown order: Audio stops while everything exists; Fonts are destroyed after the actions
    // and game are gone; Audio is destroyed after the resource manager; Effects releases caches;
    // Console goes last with nothing left.
    EXPECT_EQ(calls, (std::vector<std::string>{"Audio.StopAll RAIGW", "Fonts.Destroy R-IG-", "Fonts.ReleaseCaches R-IG-",
                                               "Audio.Destroy --IG-", "Effects.ReleaseCaches --IG-",
                                               "Console.Destroy -----"}));
    // The modules are locals of this test, so each slot is emptied to keep later tests from
    // calling into them.
    for (ESystemSlot slot : slots)
        InstallSystemModule(slot, nullptr);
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
    // Ids are single bits, 1 to 32, listed in the order the renderer holds its passes.
    const Expected passes[] = {{"Back2D", 1, false}, {"Back3D", 2, true},   {"Main3D", 4, true},
                               {"GUI2D", 8, false},  {"Final2D", 16, false}, {"Debug2D", 32, false}};
    ASSERT_EQ(GRenderer->GetRenderPasses().size(), 6u);
    for (size_t i = 0; i < 6; ++i)
    {
        const CRenderPass* pass = GRenderer->GetRenderPasses()[i];
        EXPECT_EQ(pass->m_Name, CName(passes[i].name));
        EXPECT_EQ(pass->m_Id, passes[i].id) << passes[i].name;
        // Every pass shares viewport 0.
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
    // Sum of the expected steps, which the system's time and the game's time must both match.
    float time = 0.0f;
    for (const auto& tick : ticks)
    {
        m_Now += tick.advance;
        m_System->OnTick();
        EXPECT_NEAR(m_System->m_DeltaTime, tick.step, 1e-5f) << "after advancing " << tick.advance;
        time += tick.step;
    }
    EXPECT_NEAR(m_System->m_Time, time, 1e-4f);
    // Five ticks give five frames, the zero-step one included.
    EXPECT_EQ(GFrameNr, frame + 5);
    EXPECT_NEAR(GGame->m_GameTime, time, 1e-4f);

    // Paused: nothing advances, not even the frame number.
    m_System->m_Paused = true;
    m_Now += 0.5;
    // A paused tick leaves the frame number and time unchanged although the clock moved 0.5 s.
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
    // Attached to the root so the check below proves the tick detached the destroyed node, not
    // just that it was never added.
    GWorld->GetRootNode()->AddChild(node);
    node->Destroy();
    // The request sets a flag that the next tick clears.
    SystemServices().RequestReleaseRefCounted();
    EXPECT_TRUE(m_System->m_ReleaseRefCountedRequest);
    // The same tick empties the destroy queue and removes the node from the root.
    m_System->OnTick();
    EXPECT_FALSE(m_System->m_ReleaseRefCountedRequest);
    EXPECT_TRUE(CObject::s_ObjectsToDestroy.empty());
    EXPECT_EQ(GWorld->GetRootNode()->FindChildByName("Doomed"), nullptr);
}

TEST_F(SystemTest, AutomaticScreenshotsStartAtTheFirstTickAndFollowTheInterval)
{
    Start(true);
    // Start(true) asks for pixels, but without a drawable context there is nothing to shoot.
    if (!m_Host->HasPixels() || !GRenderer->CanDraw())
        GTEST_SKIP() << "no offscreen OpenGL context on this machine";
    StartGame();
    m_System->m_ScreenshotInterval = 2.0f;
    unsigned shots = 0;
    // Counted from here, so shots pending before the loop do not count.
    size_t before = GRenderer->GetNumPendingScreenshots();
    for (int i = 0; i < 130; ++i)
    {
        m_Now += 1.0 / 30.0;
        m_System->OnTick();
        if (i == 0)
        {
            // The first shot is queued on the very first tick, not after one interval.
            EXPECT_EQ(GRenderer->GetNumPendingScreenshots(), before + 1) << "first shot at the first tick";
        }
    }
    // Nothing flushes the pending shots, so they accumulate: 130 ticks of 1/30 s reach about 4.33
    // s, so there are shots near 0, 2 and 4 s.
    shots = unsigned(GRenderer->GetNumPendingScreenshots() - before);
    // 130 ticks of 1/30 s (4.3 s): shots at 0 s, about 2 s and about 4 s.
    EXPECT_EQ(shots, 3u);
}
