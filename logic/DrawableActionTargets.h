#pragma once

// Connects the action language to the drawable and text nodes: colours and blend modes of drawables, sprite
// textures, animated sprites' definitions and motion sprites' animations ("Tint", "Color", "SetTexture",
// "SetAnim", "SetAnimIfIdle", "SetAnimSpeed", "SetAnimDef"), particle effects, trails and point paths
// ("Template" with a time, FX_DetachAllEffects, "MoveToPoint") and text ("SetText"); and the text nodes'
// key sounds to the audio seam. The system installs it at start-up and
// removes it at shutdown. Main thread only.
void InstallDrawableActionTargets();
void RemoveDrawableActionTargets();
