#pragma once
#include "game/progress/PlayerSettings.h"

// Where the player's settings take effect: the audio system (sound and music switches, volumes) and the
// window mode. The layers that own them install an implementation; the default keeps the game state's
// own copy and applies nothing. Installed object borrowed (see core/Hook.h); main thread only.
class ISettingsHost
{
public:
    virtual ~ISettingsHost() = default;

    // After a progress file loaded (or defaults were taken).
    virtual void ApplySettings(const SPlayerSettings& settings) {}
    // Before a save: fills in the values the host holds (current volumes, window mode); leaves the rest.
    virtual void GatherSettings(SPlayerSettings& settings) {}
};

ISettingsHost& SettingsHost();
void InstallSettingsHost(ISettingsHost* host);
