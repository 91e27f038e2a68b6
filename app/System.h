#pragma once
#include "core/Signal.h"
#include "render/GfxDriver.h"

#include <sparsehash/dense_hash_map>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CEngineCore;
struct GameDescription;
class CNode;

// Owns the engine's process-wide services: the constructor creates them in a fixed order and publishes
// each in its G-pointer, Initialize finishes what needs the GL context, OnTick is one frame of every
// service, the game, the world and the renderer, and the destructor tears it all down in a fixed order.
// One instance, GSystem, made by the application window; main thread only.
class CSystem
{
public:
    static constexpr unsigned SERIALIZATION_BUFFER_SIZE = 65536;
    // Scratch backing store for memory streams (clones, cached scenes and templates).
    static unsigned char s_SerializationBuffer[SERIALIZATION_BUFFER_SIZE];

    // Developer override, read when the system is made: the loose data tree beside the executable (or
    // the data folder given later), never the packs.
    static bool s_LooseData;
    // Whether there is anything to run: a registered data pack, or loose data (a "scenes" folder) in
    // the data directory.
    static bool HasGameData();

    // Longest simulation step of one tick, seconds.
    static constexpr float MaxStep = 0.033333335f;

    // `glLookup` is the host's GL entry-point query for the renderer's driver (unless a renderer exists).
    // `game` (optional, not owned) adds its classes and filter tables after the engine's.
    explicit CSystem(GfxProcLookup glLookup = nullptr, void* glLookupContext = nullptr,
                     const GameDescription* game = nullptr);
    ~CSystem();
    CSystem(const CSystem&) = delete;
    CSystem& operator=(const CSystem&) = delete;

    // Second stage, once the GL context is current: services that need it and the standard passes.
    void Initialize();
    void StartGame();
    // One frame; does nothing while paused.
    void OnTick();
    // The statistics line of the debug overlay (drawn by the console once it exists).
    void RenderStats();
    // Releases every object queued for destruction, including those queued by the releases themselves.
    void ReleaseDestroyedObjects();

    bool IsActiveSubsystem(unsigned mask) const { return (m_ActiveSubsystems & mask) != 0; }
    void SetActiveSubsystem(unsigned mask, bool on);

    // Where OnTick reads the time (seconds); GClock unless replaced (tests).
    void SetTimeSource(std::function<double()> source) { m_TimeSource = std::move(source); }

    unsigned m_ActiveSubsystems = 0;
    float m_DeltaTime = 0.0f;
    float m_Time = 0.0f;
    std::string m_LevelOverride;
    bool m_ShuttingDown = false;
    bool m_ReleaseRefCountedRequest = false;
    float m_ScreenshotInterval = 0.0f; // 0: no automatic screenshots
    float m_ScreenshotCountdown = 0.0f;
    bool m_Paused = false;
    // Values that property texts name with a leading "%".
    google::dense_hash_map<std::string, void*> m_NamedValues;

    static Gallant::Signal1<CNode*> Event_OnObjectDestroyed;
    static Gallant::Signal0 Event_OnPrerender;

private:
    // Names, log, errors, clock, IO, random numbers and the type registry with every engine class; those
    // the process entry made before the system (to log and to check for a running instance) are adopted.
    std::unique_ptr<CEngineCore> m_Core;

    void DrawPhysicsDebug();
    void TakeAutomaticScreenshot(float step);

    std::function<double()> m_TimeSource;
    double m_LastTickTime = 0.0;
    unsigned m_ScreenshotCounter = 0;
};

extern CSystem* GSystem;
