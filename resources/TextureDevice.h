#pragma once

class CTexture;
class Image;

// What textures need from the graphics driver, in the engine's hook form: the render layer's driver
// installs itself (InstallTextureDevice) once its context exists and takes itself out before it goes.
// The default is no driver: textures keep their pixels in memory and stay without a driver handle.
// Main thread only (the GL context is current there).
class ITextureDevice
{
public:
    virtual ~ITextureDevice() = default;

    // Whether a driver takes uploads; false for the default.
    virtual bool HasDriver() const { return false; }
    // Creates the driver texture from `image` (filters, mip maps and wrap mode from the texture's load
    // flags) and stores its handle and format in `texture`. False when nothing was created.
    virtual bool Upload(CTexture* texture, Image* image) { return false; }
    // Deletes the driver texture and zeroes the handle.
    virtual void Release(CTexture* texture) {}
    // Clamp-to-edge (true) or repeat per axis.
    virtual void SetClamping(CTexture* texture, bool clampS, bool clampT) {}
};

// The installed device, or the default. Installing null restores the default. Not owned.
ITextureDevice& TextureDevice();
void InstallTextureDevice(ITextureDevice* device);
