/*
 * Keeps one hook slot per system slot, plus a flag for whether each slot holds a non-null module,
 * which is what InstallSystemModuleIfEmpty checks. An out-of-range slot reads as the shared
 * do-nothing module and ignores installs.
 */
#include "app/SystemModule.h"

#include "core/Hook.h"

namespace
{
THookSlot<ISystemModule> s_Slots[int(ESystemSlot::Count)];
bool s_Filled[int(ESystemSlot::Count)] = {};

bool Valid(ESystemSlot slot)
{
    return int(slot) >= 0 && int(slot) < int(ESystemSlot::Count);
}
} // namespace

ISystemModule& SystemModule(ESystemSlot slot)
{
    static ISystemModule s_Empty;
    return Valid(slot) ? s_Slots[int(slot)].Get() : s_Empty;
}

void InstallSystemModule(ESystemSlot slot, ISystemModule* module)
{
    if (!Valid(slot))
        return;
    s_Slots[int(slot)].Install(module);
    s_Filled[int(slot)] = module != nullptr;
}

void InstallSystemModuleIfEmpty(ESystemSlot slot, ISystemModule* module)
{
    if (Valid(slot) && !s_Filled[int(slot)])
        InstallSystemModule(slot, module);
}
