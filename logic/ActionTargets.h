#pragma once
// What actions do to nodes of the layers that are not built into the scene: drawables (colour, blend
// mode, textures, animations, particle effects, trails, point paths), text, audio and physics bodies.
// Each need is a small interface the layer that owns those nodes implements and installs at start-up;
// until then a default stands in that does nothing and answers "not such a node", so the actions that
// need it leave the node alone. Installed objects are borrowed: the installer keeps them alive until it
// installs null again. Main thread only.
#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"

#include <string>

class CNode;

// Blend-mode values the actions ask for (the renderer's blend-mode numbers).
namespace ActionBlend
{
constexpr int Alpha = 1;
constexpr int SolidColor = 8;
constexpr int Tint = 9;
} // namespace ActionBlend

// Colour and blending of drawable nodes ("Color", "Tint", the click flash).
class IActionColors
{
public:
    virtual ~IActionColors() = default;
    // The node is a drawable (it has a colour).
    virtual bool IsDrawable(CNode* node) { return false; }
    // False (and `out` untouched) when the node has no colour.
    virtual bool GetColor(CNode* node, Color& out) { return false; }
    virtual void SetColor(CNode* node, const Color& color) {}
    // The blend mode of the node's first render object (ActionBlend values).
    virtual void SetBlendMode(CNode* node, int blendMode) {}
};

// Sprites and their animations ("SetTexture", "SetAnim", "SetAnimSpeed", "SetAnimIfIdle", "SetAnimDef").
class IActionSprites
{
public:
    virtual ~IActionSprites() = default;
    // Sprites only; false for other nodes.
    virtual bool SetTexture(CNode* node, const std::string& texture) { return false; }
    virtual bool IsMotionSprite(CNode* node) { return false; }
    // Motion sprites: the animation by name, played `loops` times (0 = endlessly).
    virtual void SetAnimation(CNode* node, const std::string& animation, int loops) {}
    virtual void SetAnimSpeed(CNode* node, float speed) {}
    // The name of the animation playing now; empty when none.
    virtual std::string GetAnimation(CNode* node) { return std::string(); }
    // Animated sprites only: the animation definition by name; false for other nodes.
    virtual bool SetAnimDefinition(CNode* node, const std::string& definition) { return false; }
    // A clone of a motion sprite continues the source's animation where it is.
    virtual void CopyAnimationState(CNode* from, CNode* to) {}
};

// Particle effects, trails and point paths ("Template", FX_DetachAllEffects, "MoveToPoint").
class IActionEffects
{
public:
    virtual ~IActionEffects() = default;
    // Exactly the particle-effect node class (derived classes do not count).
    virtual bool IsParticleEffect(CNode* node) { return false; }
    // Keep emitting for `seconds`, then stop; with `destroyWhenDone` the node goes once its particles have.
    virtual void EmitForTime(CNode* node, float seconds, bool destroyWhenDone) {}
    // Exactly the trail-effect node class.
    virtual bool IsTrail(CNode* node) { return false; }
    // The trail lays no new points and destroys its node once the old ones have run out.
    virtual void DetachTrail(CNode* node) {}
    // Point paths: the control point in world space; false for other nodes or an index out of range.
    virtual bool GetWorldControlPoint(CNode* points, unsigned index, Vector3& out) { return false; }
};

// Text nodes ("SetText").
class IActionText
{
public:
    virtual ~IActionText() = default;
    // Text nodes only; false for other nodes.
    virtual bool SetText(CNode* node, const std::string& text) { return false; }
};

// Sounds and music ("Sound", "SoundRand", "SoundLoop", "Music").
class IActionAudio
{
public:
    virtual ~IActionAudio() = default;
    // `volume` 1 = full; negative plays the sample at its own volume.
    virtual void PlaySound(const std::string& name, float volume) {}
    virtual void PlayMusic(const std::string& name, bool loop) {}
    // A new detached node that plays the sample in a loop while it lives (volume 1 = full); null when
    // there is no sound. The caller names it and hangs it under the runner, so it stops with it.
    virtual CNode* CreateLoopingSound(const std::string& name, float volume) { return nullptr; }
};

// Physics bodies ("DestroyBody", "Velocity", "SetBodyType", the body paths of the move and rotate actions).
class IActionPhysics
{
public:
    virtual ~IActionPhysics() = default;
    // The node is a physics body node (whether or not its body exists yet).
    virtual bool IsBody(CNode* node) { return false; }
    // Its body exists.
    virtual bool HasBody(CNode* node) { return false; }
    virtual void DestroyBody(CNode* node) {}
    // Body types: 0 dynamic, 1 static, 2 kinematic.
    virtual void SetBodyType(CNode* node, int type) {}
    // Kept by the node and applied whenever its body exists.
    virtual void SetLinearVelocity(CNode* node, const Vector2& velocity) {}
    // Radians per second.
    virtual void SetAngularVelocity(CNode* node, float velocity) {}
    virtual void SetBodyPosition(CNode* node, const Vector3& position) {}
    // Degrees about z.
    virtual void SetBodyRotation(CNode* node, float degrees) {}
};

// The installed interface, or the do-nothing default. Installing null restores the default.
IActionColors& ActionColors();
IActionSprites& ActionSprites();
IActionEffects& ActionEffects();
IActionText& ActionText();
IActionAudio& ActionAudio();
IActionPhysics& ActionPhysics();
void InstallActionColors(IActionColors* colors);
void InstallActionSprites(IActionSprites* sprites);
void InstallActionEffects(IActionEffects* effects);
void InstallActionText(IActionText* text);
void InstallActionAudio(IActionAudio* audio);
void InstallActionPhysics(IActionPhysics* physics);
