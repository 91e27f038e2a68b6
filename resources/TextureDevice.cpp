#include "resources/TextureDevice.h"

namespace
{
ITextureDevice s_Default;
ITextureDevice* s_Installed = nullptr;
} // namespace

ITextureDevice& TextureDevice()
{
    return s_Installed ? *s_Installed : s_Default;
}

void InstallTextureDevice(ITextureDevice* device)
{
    s_Installed = device;
}
