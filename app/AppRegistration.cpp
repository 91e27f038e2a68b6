#include "app/AppRegistration.h"

#include "physics/PhysicsRegistration.h"

void RegisterEngineClasses()
{
    // Physics is the top layer with classes; it registers logic, drawables, render, scene, resources and
    // the engine structures first.
    RegisterPhysicsClasses();
}
