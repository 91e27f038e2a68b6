#include "app/AppRegistration.h"

#include "app/AudioSystemModule.h"
#include "audio/AudioRegistration.h"

void RegisterEngineClasses()
{
    // Audio is the top layer with classes; it registers physics, logic, drawables, render, scene,
    // resources and the engine structures first.
    RegisterAudioClasses();
    InstallSystemModule(ESystemSlot::Audio, &AudioSystemModule());
}
