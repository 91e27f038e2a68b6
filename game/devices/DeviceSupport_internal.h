#pragma once
// What the level devices share: the game clock, the level root, their motion sprites and bodies, random
// values from authored ranges and effect templates. Inside game/devices only.
#include "core/math/Ranges.h"
#include "core/math/Vector3.h"

#include <string>

class CGOWebControllerGame;
class CMotionSpriteNode;
class CNode;
class CPhysicsBody2DNode;

namespace Devices
{
// Game time of the running game in seconds (0 without one).
float GameTime();
// The game's playing flag.
bool IsPlaying();
// The level's root (its sub-scene), else the world's root.
CNode* LevelRoot();
// Where run-time content goes: the world's content parent, else its root.
CNode* ContentParent();
// The gameplay controller of the level being played, or null.
CGOWebControllerGame* Controller();

// The first motion sprite among the node's children, failing that the first one below them.
CMotionSpriteNode* FindMotionSprite(const CNode* node);
// Whether `node` is in the subtree of `root` (compared by address only, so `node` may be gone).
bool IsBelow(const CNode* root, const CNode* node);
// The node itself when it is a body, else its first child when that is one.
CPhysicsBody2DNode* OwnBody(CNode* node);
// Collision reporting on every shape of the body.
void ReportAllContacts(CPhysicsBody2DNode* body);

// Uniform in [Min, Max] (either order).
float RandomIn(const FloatRange& range);
float Random01();

// A template instance at `at` under `parent` (the level root when null). A positive lifetime lets it
// go after that long: particle effects stop emitting and go once their particles have, anything else
// fades out. Null (logged by the world) when the template does not exist.
CNode* SpawnTemplate(const std::string& name, const Vector3& at, CNode* parent, float lifetime);

// The world position of the node's nearest transform.
Vector3 WorldPosition(const CNode* node);

// Sets a motion sprite's animation, `loops` times (0: endlessly); nothing without a sprite.
void PlayAnimation(CMotionSpriteNode* sprite, const std::string& name, unsigned char loops);
} // namespace Devices
