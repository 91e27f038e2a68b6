#include "app/AppRegistration.h"

#include "app/AudioSystemModule.h"
#include "audio/AudioRegistration.h"

#include <typeinfo>

void RegisterEngineClasses()
{
    // Audio is the top layer with classes; it registers physics, logic, drawables, render, scene,
    // resources and the engine structures first.
    RegisterAudioClasses();
    // A module installed further out (a test's stand-in) is left in its place.
    if (typeid(SystemModule(ESystemSlot::Audio)) == typeid(ISystemModule))
        InstallSystemModule(ESystemSlot::Audio, &AudioSystemModule());
}
