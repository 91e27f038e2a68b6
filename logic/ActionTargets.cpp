#include "logic/ActionTargets.h"

namespace
{
template <class T>
struct TTarget
{
    T m_Default;
    T* m_Installed = nullptr;
    T& Get() { return m_Installed ? *m_Installed : m_Default; }
};

TTarget<IActionColors> s_Colors;
TTarget<IActionSprites> s_Sprites;
TTarget<IActionEffects> s_Effects;
TTarget<IActionText> s_Text;
TTarget<IActionAudio> s_Audio;
TTarget<IActionPhysics> s_Physics;
} // namespace

IActionColors& ActionColors() { return s_Colors.Get(); }
IActionSprites& ActionSprites() { return s_Sprites.Get(); }
IActionEffects& ActionEffects() { return s_Effects.Get(); }
IActionText& ActionText() { return s_Text.Get(); }
IActionAudio& ActionAudio() { return s_Audio.Get(); }
IActionPhysics& ActionPhysics() { return s_Physics.Get(); }

void InstallActionColors(IActionColors* colors) { s_Colors.m_Installed = colors; }
void InstallActionSprites(IActionSprites* sprites) { s_Sprites.m_Installed = sprites; }
void InstallActionEffects(IActionEffects* effects) { s_Effects.m_Installed = effects; }
void InstallActionText(IActionText* text) { s_Text.m_Installed = text; }
void InstallActionAudio(IActionAudio* audio) { s_Audio.m_Installed = audio; }
void InstallActionPhysics(IActionPhysics* physics) { s_Physics.m_Installed = physics; }
