#include "scene/WorldServices.h"

#include "core/Check.h"
#include "scene/Node.h"

#include <cmath>

void IRenderServices::SetCameraRotation(CNode* camera, float pitch, float yaw)
{
    CTransform* transform = camera ? camera->GetTransform() : nullptr;
    if (!transform)
        return;
    auto wrap = [](float a) { return std::fmod(std::fmod(a, 360.0f) + 360.0f, 360.0f); };
    transform->SetRotation(Vector3(wrap(pitch), wrap(yaw), 0.0f));
    transform->Update();
    UpdateCameraView(camera);
}

void IConsoleServices::Print(const std::string& line)
{
    VeskLog(LOG_General, "%s", line.c_str());
}

namespace
{
template <class T>
struct TService
{
    T m_Default;
    T* m_Installed = nullptr;
    T& Get() { return m_Installed ? *m_Installed : m_Default; }
};

TService<IRenderServices> s_Render;
TService<IActionServices> s_Actions;
TService<IAudioServices> s_Audio;
TService<IResourceServices> s_Resources;
TService<IFontServices> s_Fonts;
TService<IConsoleServices> s_Console;
TService<ISystemServices> s_System;
} // namespace

IRenderServices& RenderServices() { return s_Render.Get(); }
IActionServices& ActionServices() { return s_Actions.Get(); }
IAudioServices& AudioServices() { return s_Audio.Get(); }
IResourceServices& ResourceServices() { return s_Resources.Get(); }
IFontServices& FontServices() { return s_Fonts.Get(); }
IConsoleServices& ConsoleServices() { return s_Console.Get(); }
ISystemServices& SystemServices() { return s_System.Get(); }

void InstallRenderServices(IRenderServices* services) { s_Render.m_Installed = services; }
void InstallActionServices(IActionServices* services) { s_Actions.m_Installed = services; }
void InstallAudioServices(IAudioServices* services) { s_Audio.m_Installed = services; }
void InstallResourceServices(IResourceServices* services) { s_Resources.m_Installed = services; }
void InstallFontServices(IFontServices* services) { s_Fonts.m_Installed = services; }
void InstallConsoleServices(IConsoleServices* services) { s_Console.m_Installed = services; }
void InstallSystemServices(ISystemServices* services) { s_System.m_Installed = services; }
