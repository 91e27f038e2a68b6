#pragma once

// Connects the action language to the drawable nodes: colours and blend modes of drawables, sprite
// textures, animated sprites' definitions and motion sprites' animations ("Tint", "Color", "SetTexture",
// "SetAnim", "SetAnimIfIdle", "SetAnimSpeed", "SetAnimDef"), and particle effects, trails and point paths
// ("Template" with a time, FX_DetachAllEffects, "MoveToPoint"). The system installs it at start-up and
// removes it at shutdown. Main thread only.
void InstallDrawableActionTargets();
void RemoveDrawableActionTargets();
