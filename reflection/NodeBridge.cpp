/*
 * Keeps the scene layer's node bridge in a hook slot read through NodeBridge.
 */
#include "reflection/NodeBridge.h"

#include "core/Hook.h"

namespace
{
THookSlot<INodeBridge> s_Bridge;
} // namespace

INodeBridge& NodeBridge()
{
    return s_Bridge.Get();
}

void InstallNodeBridge(INodeBridge* bridge)
{
    s_Bridge.Install(bridge);
}
