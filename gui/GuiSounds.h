#pragma once
// The GUI's short interface sounds (key clicks while editing text). The audio seam lives above this
// layer, so the layer that reaches it installs a forwarder at start-up; the default plays nothing.
#include <string>

class IGuiSounds
{
public:
    virtual ~IGuiSounds() = default;
    virtual void PlaySample(const std::string& name) {}
};

// The installed forwarder or the silent default. Installing null restores the default.
IGuiSounds& GuiSounds();
void InstallGuiSounds(IGuiSounds* sounds);
