/*
 * Forwards the system object's audio slot calls to the global audio system: Create and Destroy
 * build and remove it, while tick, stop-all and focus calls reach GAudio only while it exists.
 */
#include "app/AudioSystemModule.h"

#include "audio/AudioStartup.h"
#include "audio/AudioSystem.h"

void CAudioSystemModule::Create()
{
    CreateAudioSystem();
}

void CAudioSystemModule::OnTick(float step)
{
    if (GAudio)
        GAudio->OnTick(step);
}

void CAudioSystemModule::StopAll()
{
    if (GAudio)
        GAudio->StopAll();
}

void CAudioSystemModule::Destroy()
{
    DestroyAudioSystem();
}

void CAudioSystemModule::OnActivate(bool active)
{
    // Music goes on where it was when the focus comes back.
    if (!GAudio)
        return;
    if (active)
        GAudio->Resume();
    else
        GAudio->Pause();
}

CAudioSystemModule& AudioSystemModule()
{
    // A function-local static, made on the first call and shared by every caller.
    static CAudioSystemModule s_Module;
    return s_Module;
}
