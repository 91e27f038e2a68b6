/*
 * Forwards the reflection layer's registration to the engine structures' registration.
 */
#include "reflection/ReflectionRegistration.h"

#include "reflection/EngineTypes.h"

void RegisterReflectionClasses()
{
    RegisterEngineStructures();
}
