/*
 * Keeps the process-wide GUI sound forwarder in a hook slot.
 */
#include "gui/GuiSounds.h"

#include "core/Hook.h"

namespace
{
THookSlot<IGuiSounds> s_Sounds;
}

IGuiSounds& GuiSounds() { return s_Sounds.Get(); }
void InstallGuiSounds(IGuiSounds* sounds) { s_Sounds.Install(sounds); }
