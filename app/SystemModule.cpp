#include "app/SystemModule.h"

namespace
{
ISystemModule s_Empty;
ISystemModule* s_Installed[int(ESystemSlot::Count)] = {};
} // namespace

ISystemModule& SystemModule(ESystemSlot slot)
{
    const int index = int(slot);
    if (index < 0 || index >= int(ESystemSlot::Count) || !s_Installed[index])
        return s_Empty;
    return *s_Installed[index];
}

void InstallSystemModule(ESystemSlot slot, ISystemModule* module)
{
    const int index = int(slot);
    if (index >= 0 && index < int(ESystemSlot::Count))
        s_Installed[index] = module;
}
