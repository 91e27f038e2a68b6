/*
 * Keeps one hook slot per action-target interface and gives each a getter and an installer, so
 * actions reach whichever drawable, text, audio or physics layer has installed itself without
 * depending on it.
 */
#include "logic/ActionTargets.h"

#include "core/Hook.h"

namespace
{
// The getters hand out references, so callers call straight through and never test for null; the
// defaults answer "not such a node".
THookSlot<IActionColors> s_Colors;
THookSlot<IActionSprites> s_Sprites;
THookSlot<IActionEffects> s_Effects;
THookSlot<IActionText> s_Text;
THookSlot<IActionAudio> s_Audio;
THookSlot<IActionPhysics> s_Physics;
} // namespace

IActionColors& ActionColors() { return s_Colors.Get(); }
IActionSprites& ActionSprites() { return s_Sprites.Get(); }
IActionEffects& ActionEffects() { return s_Effects.Get(); }
IActionText& ActionText() { return s_Text.Get(); }
IActionAudio& ActionAudio() { return s_Audio.Get(); }
IActionPhysics& ActionPhysics() { return s_Physics.Get(); }

void InstallActionColors(IActionColors* colors) { s_Colors.Install(colors); }
void InstallActionSprites(IActionSprites* sprites) { s_Sprites.Install(sprites); }
void InstallActionEffects(IActionEffects* effects) { s_Effects.Install(effects); }
void InstallActionText(IActionText* text) { s_Text.Install(text); }
void InstallActionAudio(IActionAudio* audio) { s_Audio.Install(audio); }
void InstallActionPhysics(IActionPhysics* physics) { s_Physics.Install(physics); }
