#include "app/System.h"

#include "app/Configuration.h"
#include "app/SystemServices.h"
#include "core/Check.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformIO.h"
#include "core/DebuggerOutput.h"
#include "core/ErrorSystem.h"
#include "core/Log.h"
#include "core/Name.h"
#include "core/RandomGenerator.h"
#include "drawables/DrawableHooks.h"
#include "drawables/DrawableRegistration.h"
#include "drawables/SprAnimsDef.h"
#include "files/FileManager.h"
#include "files/FilePackLinked.h"
#include "logic/ActionManager.h"
#include "logic/DrawableActionTargets.h"
#include "online/AdsController.h"
#include "online/SocialGamingProvider.h"
#include "physics/ActionPhysics.h"
#include "physics/PhysicsClasses.h"
#include "physics/PhysicsShape2D.h"
#include "reflection/EngineTypes.h"
#include "reflection/Object.h"
#include "reflection/RTTISystem.h"
#include "render/GfxDriver.h"
#include "render/RenderPass.h"
#include "render/RenderRegistration.h"
#include "render/Renderer.h"
#include "resources/FrameCounter.h"
#include "resources/Image.h"
#include "resources/ResourceManager.h"
#include "scene/Game.h"
#include "scene/Input.h"
#include "scene/PhysicsWorld.h"
#include "scene/SceneRegistration.h"
#include "scene/World.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>

CSystem* GSystem = nullptr;
unsigned char CSystem::s_SerializationBuffer[CSystem::SERIALIZATION_BUFFER_SIZE];
Gallant::Signal1<CNode*> CSystem::Event_OnObjectDestroyed;
Gallant::Signal0 CSystem::Event_OnPrerender;

namespace
{
// "%name" texture names: the named values the game registers hold strings.
const std::string* FindNamedText(const std::string& name)
{
    if (!GSystem)
        return nullptr;
    auto found = GSystem->m_NamedValues.find(name);
    return found == GSystem->m_NamedValues.end() ? nullptr : static_cast<const std::string*>(found->second);
}

template <class T>
void DeleteService(T*& service)
{
    delete service;
    service = nullptr;
}
}

CSystem::CSystem(GfxProcLookup glLookup, void* glLookupContext)
{
    m_NamedValues.set_empty_key(std::string());

    // Property texts and data files use "." as the decimal point whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    std::locale::global(std::locale::classic());

    if (!GConfig)
        GConfig = new CConfiguration;
    GRTTI = new CRTTISystem;
    AdoptOrCreate(GNames, EarlyNames);
    AdoptOrCreate(GLog, EarlyLog);
    RegisterEngineClasses();

    AdoptOrCreate(GClock, EarlyClock);
    std::srand(unsigned(uint32_t(GClock->GetTicks())));
    AdoptOrCreate(GIO, EarlyIO);
    AdoptOrCreate(GError, EarlyError);

    GFileManager = new CFileManager("data");
    // Without the data pack, files are read loose from the data directory.
    if (!GFileManager->RegisterDataPacks())
        VeskLog(LOG_General, "No data pack: reading loose files from %s", GFileManager->GetDataDirectory().c_str());

    GResourceManager = new CResourceManager;
    new CppActionManager; // publishes GActionManager and takes over node scripts
    InstallPhysicsActions();
    InstallDrawableActionTargets();

    if (!GRand)
    {
        GRand = new RandomGenerator(int(uint32_t(GClock->GetTicks())));
        m_CreatedEarlyServices |= EarlyRandom;
    }
    GInput = new CInput;

    if (!GRenderer)
        new CRenderer(glLookup, glLookupContext); // publishes GRenderer and creates the driver
    if (!GSocialGaming)
        GSocialGaming = new CSocialGamingProvider;
    if (!GAdsController)
        GAdsController = new CAdsController;

    InstallSystemServices(&GetSystemServices());
    InstallResourceServices(&GetResourceServices());
    DrawableHooks::SetTextVariableLookup(&FindNamedText);
    GSystem = this;
}

CSystem::~CSystem()
{
    m_ShuttingDown = true;

    delete GGame; // the world goes with it
    GGame = nullptr;
    ReleaseDestroyedObjects();

    DeleteService(GActionManager);
    RemoveDrawableActionTargets();
    DeleteService(Image::s_TexturePack);
    CSprAnimsDef::ReleaseCache();

    DeleteService(GResourceManager);
    DeleteOwned(GRand, EarlyRandom);

    DeleteService(GSocialGaming);
    DeleteService(GAdsController);
    DeleteService(GRenderer);
    DeleteService(GInput);
    DeleteService(GFileManager);
    DeleteOwned(GError, EarlyError);

    InstallResourceServices(nullptr);
    InstallSystemServices(nullptr);
    DrawableHooks::SetTextVariableLookup(nullptr);
    GSystem = nullptr;

    CObject::ReleaseDestroyedObjects();
    DeleteService(GRTTI);
    DeleteOwned(GNames, EarlyNames);
    DeleteOwned(GLog, EarlyLog);
    DeleteOwned(GClock, EarlyClock);
    DeleteOwned(GIO, EarlyIO);
    DeleteService(GConfig);
    CPhysicsShape2D::FreeFilterTables();
}

void CSystem::RegisterEngineClasses()
{
    RegisterEngineStructures();
    RegisterSceneClasses();
    RegisterRenderClasses();
    RegisterDrawableClasses();
    RegisterLogicClasses();
    RegisterPhysicsClasses();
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
    if (on)
        m_ActiveSubsystems |= mask;
    else
        m_ActiveSubsystems &= ~mask;
}

void CSystem::ReleaseDestroyedObjects()
{
    // Objects queued by the releases themselves go in the same pass.
    CObject::ReleaseDestroyedObjects();
}

void CSystem::OnTick()
{
    if (m_Paused)
        return;

    // The first tick measures from 0 and so gets the clamp, as does a tick after a long stall.
    double now = m_TimeSource ? m_TimeSource() : (GClock ? GClock->GetSeconds() : 0.0);
    float step = std::min(float(now - m_LastTickTime), MaxStep);
    m_LastTickTime = now;
    m_DeltaTime = step;
    m_Time += step;

    GResourceManager->OnTick(step);
    GInput->OnTick(step);
    if (GGame)
        GGame->OnTick(step);

    GRenderer->UpdateFade(step);
    if (GWorld)
        GWorld->ClearHitProxy();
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
    if (GWorld)
        GWorld->ResolveHitProxy();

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
    m_ScreenshotCountdown -= step;
    if (m_ScreenshotCountdown > 0.0f)
        return;
    m_ScreenshotCountdown = m_ScreenshotInterval;
    char name[64];
    std::snprintf(name, sizeof(name), "screenshots/screen_%04u.png", m_ScreenshotCounter++);
    GRenderer->SaveScreenshot(name);
}
