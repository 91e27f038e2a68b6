#include "app/AppRegistration.h"

#include "app/SystemModule.h"
#include "drawables/DrawablesRegistration.h"
#include "physics/PhysicsRegistration.h"

#include <typeinfo>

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
    // Physics is the top layer with classes; it registers logic, drawables, render, scene, resources and
    // the engine structures first.
    RegisterPhysicsClasses();
    // A module installed before the system was made (a game's own, a test's) keeps its place.
    const ISystemModule& current = SystemModule(ESystemSlot::Effects);
    if (typeid(current) == typeid(ISystemModule))
        InstallSystemModule(ESystemSlot::Effects, &s_EffectsModule);
}
