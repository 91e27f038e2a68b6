/*
 * A three-float vector with componentwise arithmetic, exact and tolerance comparisons, dot and
 * cross products, length, normalization and interpolation. Most operations are constexpr and
 * return a new value, while the compound operators change the left operand in place and return it.
 * The static asserts after the struct fix its layout at three packed floats, so it can be copied
 * as raw memory.
 */
#pragma once
#include "core/math/Vector2.h"

#include <cmath>
#include <type_traits>

// A 3D vector of three floats (x, y, z); plain value, 12 bytes, memory order x, y, z.
// 2D positions use z = 0.
struct Vector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr explicit Vector3(const Vector2& v, float z_ = 0.0f) : x(v.x), y(v.y), z(z_) {}

    constexpr Vector2 XY() const { return {x, y}; }

    // Component by index 0..2; any other index reads z.
    constexpr float operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
    // The writable form maps indices the same way, so v[5] = 1.0f overwrites z.
    constexpr float& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }

    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator*(const Vector3& o) const { return {x * o.x, y * o.y, z * o.z}; }
    // Divides component by component: (6, 8, 9) / (2, 4, 3) gives (3, 2, 3).
    constexpr Vector3 operator/(const Vector3& o) const { return {x / o.x, y / o.y, z / o.z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }

    constexpr Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vector3& operator*=(const Vector3& o) { x *= o.x; y *= o.y; z *= o.z; return *this; }
    constexpr Vector3& operator/=(const Vector3& o) { x /= o.x; y /= o.y; z /= o.z; return *this; }
    constexpr Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }

    // Exact comparison; use Equals for computed values.
    constexpr bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Vector3& o) const { return !(*this == o); }
    // Each axis is tested on its own, so the allowed straight-line gap is up to about epsilon ×
    // 1.73. With the default, (1, 2, 3) against (1, 2, 3.00002) differs by 2e-5 on z and is not
    // equal.
    bool Equals(const Vector3& o, float epsilon = 1e-5f) const
    {
        return std::fabs(x - o.x) <= epsilon && std::fabs(y - o.y) <= epsilon && std::fabs(z - o.z) <= epsilon;
    }

    constexpr float Dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    // Right-handed: X cross Y = Z.
    constexpr Vector3 Cross(const Vector3& o) const
    {
        // The result is perpendicular to both inputs and has length |a||b| sin(angle). Parallel or
        // zero inputs give the zero vector.
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }

    constexpr float LengthSquared() const { return x * x + y * y + z * z; }
    // (3, 4, 0) gives sqrt(25) = 5; use LengthSquared when only comparing sizes, to skip the root.
    float Length() const { return std::sqrt(LengthSquared()); }
    float Distance(const Vector3& o) const { return (*this - o).Length(); }
    constexpr float DistanceSquared(const Vector3& o) const { return (*this - o).LengthSquared(); }

    // Scales to unit length and returns the old length; a zero vector stays zero.
    float Normalize()
    {
        const float length = Length();
        // The guard keeps a zero vector from becoming NaN. A return of 0 lets callers detect a
        // degenerate direction; ViewFrustum::transform relies on this. For example, (0, 3, 4)
        // becomes (0, 0.6, 0.8) and the call returns 5.
        if (length > 0.0f)
        {
            x /= length;
            y /= length;
            z /= length;
        }
        return length;
    }
    Vector3 GetNormalized() const
    {
        Vector3 v = *this;
        v.Normalize();
        return v;
    }

    // t is not clamped. With a = (0, 0, 0) and b = (2, 4, 0), t = 0.5 gives (1, 2, 0), and t = 2
    // extrapolates to (4, 8, 0).
    static constexpr Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
};

// Lets the scalar come first, so 2.0f * v equals v * 2.0f.
constexpr Vector3 operator*(float s, const Vector3& v) { return v * s; }

// Breaks the build if a member or padding is added, keeping the 12-byte x, y, z layout.
static_assert(sizeof(Vector3) == 12);
static_assert(std::is_trivially_copyable_v<Vector3> && std::is_standard_layout_v<Vector3>);

inline constexpr Vector3 ZeroVector{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 OneVector{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 HalfVectorNoZ{0.5f, 0.5f, 0.0f};
