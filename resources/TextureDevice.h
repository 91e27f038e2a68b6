#pragma once

class CTexture;
class Image;

// What textures need from the graphics driver. The render layer implements it and installs it in
// GTextureDevice; until then textures keep their pixels in memory and stay without a driver handle.
// Main thread only (the GL context is current there).
class ITextureDevice
{
public:
    virtual ~ITextureDevice() = default;

    // Creates the driver texture from `image` (filters, mip maps and wrap mode from the texture's load
    // flags) and stores its handle and format in `texture`. False when nothing was created.
    virtual bool Upload(CTexture* texture, Image* image) = 0;
    // Deletes the driver texture and zeroes the handle.
    virtual void Release(CTexture* texture) = 0;
    // Clamp-to-edge (true) or repeat per axis.
    virtual void SetClamping(CTexture* texture, bool clampS, bool clampT) = 0;
};

// Not owned: the driver installs itself after its context exists and removes itself before it goes.
extern ITextureDevice* GTextureDevice;
