#include "resources/TextureDevice.h"

ITextureDevice* GTextureDevice = nullptr;
