#include "reflection/NodeBridge.h"

namespace
{
INodeBridge s_Default;
INodeBridge* s_Installed = nullptr;
} // namespace

INodeBridge& NodeBridge()
{
    return s_Installed ? *s_Installed : s_Default;
}

void InstallNodeBridge(INodeBridge* bridge)
{
    s_Installed = bridge;
}
