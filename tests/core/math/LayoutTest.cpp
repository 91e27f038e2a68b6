// The type registry and stored objects address these fields by offset, and the driver reads
// vectors and colours straight from vertex memory: the field order is part of each type's contract.
#include "core/math/Math.h"

#include <cstddef>

static_assert(offsetof(Vector2, y) == 4);
static_assert(offsetof(Vector3, y) == 4 && offsetof(Vector3, z) == 8);
static_assert(offsetof(TexCoord, v) == 4);
static_assert(offsetof(Color, g) == 4 && offsetof(Color, b) == 8 && offsetof(Color, a) == 12);
static_assert(offsetof(ColorRGB, g) == 1 && offsetof(ColorRGB, b) == 2);
static_assert(offsetof(ColorRGBA, g) == 1 && offsetof(ColorRGBA, b) == 2 && offsetof(ColorRGBA, a) == 3);
static_assert(offsetof(AxisAlignedBox, Max) == 12);
static_assert(offsetof(FRect, y) == 4 && offsetof(FRect, width) == 8 && offsetof(FRect, height) == 12);
static_assert(offsetof(IRect, y) == 4 && offsetof(IRect, width) == 8 && offsetof(IRect, height) == 12);
static_assert(offsetof(Matrix, m) == 0 && sizeof(Matrix) == 16 * sizeof(float));
static_assert(offsetof(FloatRange, Max) == 4 && offsetof(IntRange, Max) == 4);
static_assert(offsetof(ColorFRange, Max) == 16);
static_assert(offsetof(Vector2Range, Max) == 8);
static_assert(offsetof(VectorRange, Max) == 12);
static_assert(offsetof(FloatControlVal, Max) == 4 && offsetof(FloatControlVal, Reserved) == 12);
static_assert(offsetof(VectorControlVal, Max) == 12 && offsetof(VectorControlVal, Reserved) == 28);
static_assert(offsetof(Vector2ControlVal, Max) == 8 && offsetof(Vector2ControlVal, Reserved) == 20);
static_assert(offsetof(ColorControlVal, Reserved) == 8);
static_assert(offsetof(Plane, distance) == 12);
