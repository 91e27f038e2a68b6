#include "audio/AudioStartup.h"

#include "audio/AudioActions.h"
#include "audio/AudioSystem.h"
#include "resources/ResourceManager.h"

namespace
{
// Finished samples let go of their resources before the manager releases unused ones.
class CAudioResourceListener : public IResourceManagerListener
{
public:
    void OnBeforeRelease() override
    {
        if (GAudio)
            GAudio->CleanUpSounds();
    }
};

bool s_DeviceWanted = true;
CAudioActions s_Actions;
CAudioResourceListener s_ResourceListener;
CResourceManager* s_ListenedManager = nullptr;
} // namespace

void SetAudioDeviceWanted(bool wanted)
{
    s_DeviceWanted = wanted;
}

void CreateAudioSystem()
{
    if (GAudio)
        return;
    GAudio = new CAudioSystem(s_DeviceWanted);
    InstallActionAudio(&s_Actions);
    InstallAudioServices(&s_Actions);
    if (GResourceManager)
    {
        GResourceManager->AddListener(&s_ResourceListener);
        s_ListenedManager = GResourceManager;
    }
}

void DestroyAudioSystem()
{
    // The manager may already be gone (the system deletes it first); only a live one is told.
    if (s_ListenedManager && s_ListenedManager == GResourceManager)
        GResourceManager->RemoveListener(&s_ResourceListener);
    s_ListenedManager = nullptr;
    InstallActionAudio(nullptr);
    InstallAudioServices(nullptr);
    delete GAudio;
    GAudio = nullptr;
}
