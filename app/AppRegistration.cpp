#include "app/AppRegistration.h"

#include "app/AudioSystemModule.h"
#include "app/SystemModule.h"
#include "audio/AudioRegistration.h"
#include "drawables/DrawablesRegistration.h"

namespace
{
// The effect nodes' caches (pooled particles, trail points, parsed tile sets) outlive every scene and
// go with the system.
class CEffectsModule : public ISystemModule
{
public:
    void ReleaseCaches() override { ReleaseDrawableCaches(); }
};

CEffectsModule s_EffectsModule;
} // namespace

void RegisterEngineClasses()
{
    // Audio is the top layer with classes; it registers physics, logic, gui, drawables, render, scene,
    // resources and the engine structures first.
    RegisterAudioClasses();
    InstallSystemModuleIfEmpty(ESystemSlot::Effects, &s_EffectsModule);
    InstallSystemModuleIfEmpty(ESystemSlot::Audio, &AudioSystemModule());
}
