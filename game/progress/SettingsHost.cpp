/*
 * Keeps the installed settings host in one hook slot that SettingsHost() reads and
 * InstallSettingsHost() replaces.
 */
#include "game/progress/SettingsHost.h"

#include "core/Hook.h"

namespace
{
THookSlot<ISettingsHost> s_Slot;
}

ISettingsHost& SettingsHost()
{
    return s_Slot.Get();
}

void InstallSettingsHost(ISettingsHost* host)
{
    s_Slot.Install(host);
}
