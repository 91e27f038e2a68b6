/*
 * Implements the system object. The constructor builds the core, the registries and each service
 * in a fixed order, Initialize finishes the GL-dependent ones, OnTick runs one frame, and the
 * destructor takes everything down in a fixed order. Upper-layer subsystems are reached only
 * through the module slots, which may be empty. GSystem is set last in the constructor and cleared
 * before the core goes.
 */
#include "app/System.h"

#include "app/AppRegistration.h"
#include "app/Configuration.h"
#include "app/GameDescription.h"
#include "app/SystemModule.h"
#include "app/SystemServices.h"
#include "core/Check.h"
#include "drawables/DrawableServices.h"
#include "drawables/SprAnimsDef.h"
#include "files/FileManager.h"
#include "files/FilePackLinked.h"
#include "gui/Console.h"
#include "gui/StatsLine.h"
#include "platform/PlatformIO.h"
#include "logic/ActionManager.h"
#include "logic/DrawableActionTargets.h"
#include "online/AdsController.h"
#include "online/SocialGamingProvider.h"
#include "physics/ActionPhysics.h"
#include "physics/PhysicsShape2D.h"
#include "platform/PlatformClock.h"
#include "reflection/EngineCore.h"
#include "render/GfxDriver.h"
#include "render/RenderPass.h"
#include "render/Renderer.h"
#include "resources/FrameCounter.h"
#include "resources/Image.h"
#include "resources/ResourceManager.h"
#include "scene/Game.h"
#include "scene/Input.h"
#include "scene/PhysicsWorld.h"
#include "scene/World.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

CSystem* GSystem = nullptr;
unsigned char CSystem::s_SerializationBuffer[CSystem::SERIALIZATION_BUFFER_SIZE];
bool CSystem::s_LooseData = false;
Gallant::Signal1<CNode*> CSystem::Event_OnObjectDestroyed;
Gallant::Signal0 CSystem::Event_OnPrerender;

namespace
{
// Deletes the object and clears the global, so later checks of that pointer see null rather than a
// freed object.
template <class T>
void DeleteService(T*& service)
{
    delete service;
    service = nullptr;
}
}

CSystem::CSystem(GfxProcLookup glLookup, void* glLookupContext, const GameDescription* game)
{
    // The empty string becomes the table's reserved empty key, so it can never name a value.
    m_NamedValues.set_empty_key(std::string());

    // A configuration that the game's hook already made is kept; the destructor deletes it either
    // way.
    if (!GConfig)
        GConfig = new CConfiguration;
    EngineCoreOptions core;
    core.registerClasses = &RegisterEngineClasses;
    m_Core = std::make_unique<CEngineCore>(core);
    if (game && game->registerClasses)
        game->registerClasses();
    if (game && game->installFilterTables)
        game->installFilterTables();
    std::srand(unsigned(uint32_t(GClock->GetTicks())));

    GFileManager = new CFileManager("data");
    if (s_LooseData)
    {
        // Pictures from their PNG files too, never from the texture pack.
        Image::s_CookingMode = true;
        VeskLog(LOG_General, "Reading loose data from %s (developer override)",
                GFileManager->GetDataDirectory().c_str());
    }
    // Without the data pack, files are read loose from the data directory (the pack's own line says
    // whether it is missing or damaged).
    else if (!GFileManager->RegisterDataPacks())
        VeskLog(LOG_General, "No data pack at %sdata/data.pack: reading loose files from %s",
                GFileManager->GetAppDirectory().c_str(), GFileManager->GetDataDirectory().c_str());

    GResourceManager = new CResourceManager;
    SystemModule(ESystemSlot::Fonts).Create();
    new CppActionManager; // publishes GActionManager and takes over node scripts
    InstallPhysicsActions();
    InstallDrawableActionTargets();
    GInput = new CInput;
    SystemModule(ESystemSlot::Console).Create();

    // A renderer made before the system is kept; only a missing one is made here, with the host's
    // GL lookup.
    if (!GRenderer)
        new CRenderer(glLookup, glLookupContext); // publishes GRenderer and creates the driver
    SystemModule(ESystemSlot::Audio).Create();
    if (!GSocialGaming)
        GSocialGaming = new CSocialGamingProvider;
    if (!GAdsController)
        GAdsController = new CAdsController;

    InstallSystemServices(&GetSystemServices());
    InstallResourceServices(&GetResourceServices());
    InstallDrawableServices(&GetDrawableServices());
    // Published last, so GSystem is non-null only once every service above exists.
    GSystem = this;
}

bool CSystem::HasGameData()
{
    if (!GFileManager)
        return false;
    if (GFileManager->NumRegisteredPacks() > 0)
        return true;
    std::vector<std::string> scenes;
    GFileManager->FindDirectories(GFileManager->GetDataDirectory(), scenes);
    return std::find(scenes.begin(), scenes.end(), "scenes") != scenes.end();
}

CSystem::~CSystem()
{
    // Set first, so that code run by the deletions below can tell that the system is shutting
    // down.
    m_ShuttingDown = true;
    SystemModule(ESystemSlot::Audio).StopAll();

    // The game and its world go before every service they might still call, and their queued
    // objects are released right after, while those services still exist.
    delete GGame; // the world goes with it
    GGame = nullptr;
    ReleaseDestroyedObjects();

    DeleteService(GActionManager);
    RemoveDrawableActionTargets();
    SystemModule(ESystemSlot::Fonts).Destroy();
    DeleteService(Image::s_TexturePack);
    // Cooking mode is undone only when the constructor turned it on for loose data.
    if (s_LooseData)
        Image::s_CookingMode = false;
    CSprAnimsDef::ReleaseCache();
    SystemModule(ESystemSlot::Fonts).ReleaseCaches();

    DeleteService(GResourceManager);
    SystemModule(ESystemSlot::Audio).Destroy();
    SystemModule(ESystemSlot::Effects).ReleaseCaches();
    DeleteService(GSocialGaming);
    DeleteService(GAdsController);
    DeleteService(GRenderer);
    DeleteService(GInput);
    DeleteService(GFileManager);
    SystemModule(ESystemSlot::Console).Destroy();

    InstallResourceServices(nullptr);
    InstallSystemServices(nullptr);
    InstallDrawableServices(nullptr);
    GSystem = nullptr;

    // Releases what is still queued, then the registry and the core services the system made.
    m_Core.reset();
    DeleteService(GConfig);
    CPhysicsShape2D::FreeFilterTables();
}

void CSystem::Initialize()
{
    GFileManager->Initialize();
    GResourceManager->Initialize();
    GRenderer->Initialize();
    GAdsController->Initialize();

    // "Back2D" 50, "Back3D" 80, "Main3D" 100, "GUI2D" 150, "Final2D" 200, "Debug2D" 250 on the first
    // viewport; the two 3D passes use the world's default camera.
    GRenderer->CreateStandardRenderPasses();
}

void CSystem::StartGame()
{
    if (GGame)
        GGame->OnPlay(false);
}

void CSystem::SetActiveSubsystem(unsigned mask, bool on)
{
    // Example: with m_ActiveSubsystems 0b0101, turning on mask 0b0010 gives 0b0111, and turning
    // off mask 0b0100 then gives 0b0011.
    if (on)
        m_ActiveSubsystems |= mask;
    else
        m_ActiveSubsystems &= ~mask;
}

void CSystem::ReleaseDestroyedObjects()
{
    // Through the world, so that a walk it is in the middle of stops; objects queued by the releases
    // themselves go in the same pass.
    if (GWorld)
        GWorld->ReleaseDestroyedObjects();
    else
        CObject::ReleaseDestroyedObjects();
}

void CSystem::OnTick()
{
    // A paused system does not advance m_LastTickTime, so the first tick after unpausing sees the
    // whole pause and is clamped to MaxStep.
    if (m_Paused)
        return;

    // The first tick measures from 0 and so gets the clamp, as does a tick after a long stall.
    double now = m_TimeSource ? m_TimeSource() : (GClock ? GClock->GetSeconds() : 0.0);
    // Example: a last time of 10.000 and a now of 10.016 give a step of 0.016; a now of 12.0 after
    // a stall gives MaxStep.
    float step = std::min(float(now - m_LastTickTime), MaxStep);
    m_LastTickTime = now;
    m_DeltaTime = step;
    m_Time += step;

    // Resources and input tick before the game, so the game's tick sees this tick's input; the
    // audio and console slots follow the game.
    GResourceManager->OnTick(step);
    GInput->OnTick(step);
    if (GGame)
        GGame->OnTick(step);
    SystemModule(ESystemSlot::Audio).OnTick(step);
    SystemModule(ESystemSlot::Console).OnTick(step);

    GRenderer->UpdateFade(step);
    if (GWorld)
        GWorld->ClearHitProxy();
    // Listeners, such as the engine client's side bars, add their sprites here, after the fade
    // update and before BeginRender.
    Event_OnPrerender();

    // The configuration's frame-buffer switches, which the renderer cannot see itself.
    GRenderer->m_NoFrameBuffer = GConfig && GConfig->m_NoFrameBuffer;
    GRenderer->m_ToggleRenderTargets = GConfig && GConfig->m_ToggleRenderTargets;
    GRenderer->BeginRender();
    RenderStats();
    GRenderer->RenderAllPasses();
    DrawPhysicsDebug();
    if (GWorld)
        GWorld->Render();
    GRenderer->EndRender();
    // Hit proxies are cleared before the frame and resolved after EndRender, so a pick uses what
    // this frame drew.
    if (GWorld)
        GWorld->ResolveHitProxy();

    // Objects destroyed during the frame are freed only after rendering, so nothing drawn this
    // frame is freed mid-frame.
    ReleaseDestroyedObjects();
    if (m_ReleaseRefCountedRequest)
    {
        GResourceManager->ReleaseRefCounted();
        m_ReleaseRefCountedRequest = false;
    }
    ++GFrameNr;
    TakeAutomaticScreenshot(step);
}

void CSystem::DrawPhysicsDebug()
{
    if (!GRenderer->m_DebugPhysics || (GWorld && GWorld->IsPickPending()) || !GfxDriver)
        return;
    CRenderPass* pass = GRenderer->GetRenderPassByName("Main3D");
    if (!pass)
        return;
    pass->SetActive();
    GfxDriver->SetBlendingMode(BM_Disabled);
    GfxDriver->SetLineWidth(2.0f);
    if (GWorld && GWorld->GetPhysicsWorld())
        GWorld->GetPhysicsWorld()->DebugDraw();
}

void CSystem::TakeAutomaticScreenshot(float step)
{
    if (m_ScreenshotInterval <= 0.0f)
        return;
    // The countdown starts at 0, so the first screenshot comes on the first tick after an interval
    // is set. With an interval of 2 and steps of 0.5, later shots come every fourth tick.
    m_ScreenshotCountdown -= step;
    if (m_ScreenshotCountdown > 0.0f)
        return;
    m_ScreenshotCountdown = m_ScreenshotInterval;
    char name[64];
    // Names run screen_0000.png, screen_0001.png and so on. The counter is never reset, so a
    // restarted interval continues the numbering.
    std::snprintf(name, sizeof(name), "screenshots/screen_%04u.png", m_ScreenshotCounter++);
    GRenderer->SaveScreenshot(name);
}

void CSystem::RenderStats()
{
    const bool screenshots = m_ScreenshotInterval > 0.0f;
    if (GConsole)
        GConsole->SetScreenshotsRunning(screenshots);
    CStatsLine::Render(m_DeltaTime, GIO ? GIO->GetFreeMemory() : 0, GInput ? GInput->m_Acceleration : Vector3(),
                       screenshots);
}
