/*
 * Keeps the installed texture device in a hook slot; TextureDevice returns it or the default.
 */
#include "resources/TextureDevice.h"

#include "core/Hook.h"

namespace
{
THookSlot<ITextureDevice> s_Device;
} // namespace

ITextureDevice& TextureDevice()
{
    return s_Device.Get();
}

void InstallTextureDevice(ITextureDevice* device)
{
    s_Device.Install(device);
}
