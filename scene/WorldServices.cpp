/*
 * Gives default bodies to the two service methods the header does not define inline, and keeps one
 * hook slot for each of the seven service interfaces. Each accessor returns what its slot's Get
 * gives, and each installer hands its pointer to that slot's Install, so callers never touch the
 * slots directly.
 */
#include "scene/WorldServices.h"

#include "core/Check.h"
#include "core/Hook.h"
#include "scene/Node.h"

#include <cmath>

void IRenderServices::SetCameraRotation(CNode* camera, float pitch, float yaw)
{
    CTransform* transform = camera ? camera->GetTransform() : nullptr;
    if (!transform)
        return;
    // The inner fmod keeps the sign, so -30 stays -30, becomes 330 after adding 360, and the outer
    // fmod leaves 330; 725 gives 5. Roll is always zero.
    auto wrap = [](float a) { return std::fmod(std::fmod(a, 360.0f) + 360.0f, 360.0f); };
    transform->SetRotation(Vector3(wrap(pitch), wrap(yaw), 0.0f));
    // The transform is updated before the view is rebuilt from it.
    transform->Update();
    UpdateCameraView(camera);
}

void IConsoleServices::Print(const std::string& line)
{
    // The line is an argument to "%s", so percent signs in it are printed rather than read as
    // format directives.
    VeskLog(LOG_General, "%s", line.c_str());
}

namespace
{
THookSlot<IRenderServices> s_Render;
THookSlot<IActionServices> s_Actions;
THookSlot<IAudioServices> s_Audio;
THookSlot<IResourceServices> s_Resources;
THookSlot<IFontServices> s_Fonts;
THookSlot<IConsoleServices> s_Console;
THookSlot<ISystemServices> s_System;
} // namespace

IRenderServices& RenderServices() { return s_Render.Get(); }
IActionServices& ActionServices() { return s_Actions.Get(); }
IAudioServices& AudioServices() { return s_Audio.Get(); }
IResourceServices& ResourceServices() { return s_Resources.Get(); }
IFontServices& FontServices() { return s_Fonts.Get(); }
IConsoleServices& ConsoleServices() { return s_Console.Get(); }
ISystemServices& SystemServices() { return s_System.Get(); }

void InstallRenderServices(IRenderServices* services) { s_Render.Install(services); }
void InstallActionServices(IActionServices* services) { s_Actions.Install(services); }
void InstallAudioServices(IAudioServices* services) { s_Audio.Install(services); }
void InstallResourceServices(IResourceServices* services) { s_Resources.Install(services); }
void InstallFontServices(IFontServices* services) { s_Fonts.Install(services); }
void InstallConsoleServices(IConsoleServices* services) { s_Console.Install(services); }
void InstallSystemServices(ISystemServices* services) { s_System.Install(services); }
