#pragma once
#include "core/math/Color.h"
#include "core/math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

// Min/Max pairs that authored data uses for random or animated values, and the control values of
// particle keys (a range plus the key's Time, in percent of a particle's life). Plain data: the
// layouts below are the ones the type registry and stored objects rely on.

struct FloatRange
{
    float Min = 0.0f;
    float Max = 0.0f;
};

struct IntRange
{
    int32_t Min = 0;
    int32_t Max = 0;
};

struct ColorFRange
{
    Color Min;
    Color Max;
};

struct Vector2Range
{
    Vector2 Min;
    Vector2 Max;
};

struct VectorRange
{
    Vector3 Min;
    Vector3 Max;
};

// Each control value ends in a 32-bit word that is not reflected: it keeps the structure at the
// size the type registry and stored data use. Nothing in this library reads it.
struct FloatControlVal
{
    float Min = 0.0f;
    float Max = 0.0f;
    uint8_t Time = 0;
    uint32_t Reserved = 0;
};

struct VectorControlVal
{
    Vector3 Min;
    Vector3 Max;
    uint8_t Time = 0;
    uint32_t Reserved = 0;
};

struct Vector2ControlVal
{
    Vector2 Min;
    Vector2 Max;
    uint8_t Time = 0;
    uint32_t Reserved = 0;
};

struct ColorControlVal
{
    ColorRGB Min;
    ColorRGB Max;
    uint8_t Time = 0;
    uint32_t Reserved = 0;
};

static_assert(sizeof(FloatRange) == 8 && sizeof(IntRange) == 8);
static_assert(sizeof(ColorFRange) == 32 && sizeof(Vector2Range) == 16 && sizeof(VectorRange) == 24);
static_assert(sizeof(FloatControlVal) == 16 && offsetof(FloatControlVal, Time) == 8);
static_assert(sizeof(VectorControlVal) == 32 && offsetof(VectorControlVal, Time) == 24);
static_assert(sizeof(Vector2ControlVal) == 24 && offsetof(Vector2ControlVal, Time) == 16);
static_assert(sizeof(ColorControlVal) == 12 && offsetof(ColorControlVal, Max) == 3 &&
              offsetof(ColorControlVal, Time) == 6);
static_assert(std::is_trivially_copyable_v<FloatControlVal> && std::is_trivially_copyable_v<VectorControlVal> &&
              std::is_trivially_copyable_v<Vector2ControlVal> && std::is_trivially_copyable_v<ColorControlVal>);
