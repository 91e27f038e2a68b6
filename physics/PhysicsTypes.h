#pragma once
// Small types shared by the physics classes, and the conversions between engine and Box2D values.
// Scene units are Box2D metres (no scale); angles are degrees in nodes and radians in Box2D.
#include "core/math/Vector2.h"
#include "reflection/TypeName.h"

#include <box2d/b2_body.h>
#include <box2d/b2_math.h>

class CPhysicsBody2DNode;

// The kind of Box2D body a body node makes.
enum EPhysBodyType
{
    PBT_Dynamic = 0,
    PBT_Static = 1,
    PBT_Kinematic = 2,
};
VESK_DECLARE_ENUM(EPhysBodyType)

// One crossing found by a ray cast.
struct RayCastHitData
{
    Vector2 point;
    Vector2 normal;
    float fraction = 0.0f;
    CPhysicsBody2DNode* body = nullptr;
};

namespace Physics
{
// Degrees to radians, as the engine has always converted them.
constexpr float DegToRad = 0.017453292f;

inline b2Vec2 ToB2(const Vector2& v)
{
    return b2Vec2(v.x, v.y);
}
inline Vector2 ToVector2(const b2Vec2& v)
{
    return Vector2(v.x, v.y);
}

// Box2D body type of an engine body type; unknown values become dynamic.
b2BodyType ToB2BodyType(EPhysBodyType type);

// Every value a Box2D definition takes must be finite: Box2D asserts (and aborts) otherwise.
inline bool IsFinite(float v)
{
    return v == v && v - v == 0.0f;
}
inline bool IsFinite(const Vector2& v)
{
    return IsFinite(v.x) && IsFinite(v.y);
}
} // namespace Physics
