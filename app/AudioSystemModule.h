#pragma once
#include "app/SystemModule.h"

// The audio system's slot in the system object: GAudio is made after the renderer, ticked first after
// the game, silenced at the start of shutdown, deleted after the resource manager, and paused while
// the application does not have the user's focus. Main thread only.
class CAudioSystemModule : public ISystemModule
{
public:
    void Create() override;
    void OnTick(float step) override;
    void StopAll() override;
    void Destroy() override;
    void OnActivate(bool active) override;
};

// The one instance RegisterEngineClasses installs.
CAudioSystemModule& AudioSystemModule();
