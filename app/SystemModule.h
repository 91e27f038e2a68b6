#pragma once

// The places in the system object's start-up, tick and shutdown that belong to subsystems of the layers
// above the engine core (text and fonts, the console, audio, the effect nodes' caches). Each slot holds
// one module; an empty slot does nothing, so the system runs the same without them. The layer that
// implements a subsystem installs its module before the system object is made and takes it out after
// the system is gone. Modules are borrowed. Main thread only.
enum class ESystemSlot
{
    Fonts,   // font manager and the formatted-text cache
    Console, // debug console and overlays
    Audio,   // audio system
    Effects, // particle, trail and tiled-map caches
    Count,
};

class ISystemModule
{
public:
    virtual ~ISystemModule() = default;

    // Construction: fonts after the resource manager, the console after the input, audio after the
    // renderer.
    virtual void Create() {}
    // Every tick after the game's, audio first, then the console.
    virtual void OnTick(float step) {}
    // First thing at shutdown, while the game still exists (audio stops every sound).
    virtual void StopAll() {}
    // Shutdown: fonts' caches after the animation cache, the effects' caches after audio.
    virtual void ReleaseCaches() {}
    // Shutdown: fonts after the action manager, audio after the resource manager, the console after the
    // file manager.
    virtual void Destroy() {}
    // The application gained or lost the user's focus (audio pauses and resumes).
    virtual void OnActivate(bool active) {}
};

// The installed module, or one that does nothing. Installing null empties the slot.
ISystemModule& SystemModule(ESystemSlot slot);
void InstallSystemModule(ESystemSlot slot, ISystemModule* module);
// Installs `module` only into an empty slot, so that one installed further out (a test's stand-in, a
// game's own) keeps its place.
void InstallSystemModuleIfEmpty(ESystemSlot slot, ISystemModule* module);
