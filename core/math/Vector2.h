#pragma once
#include <cmath>
#include <type_traits>

// A 2D vector of two floats (x, y); plain value, 8 bytes, memory order x, y.
struct Vector2
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(const Vector2& o) const { return {x * o.x, y * o.y}; }
    constexpr Vector2 operator/(const Vector2& o) const { return {x / o.x, y / o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }

    constexpr Vector2& operator+=(const Vector2& o) { x += o.x; y += o.y; return *this; }
    constexpr Vector2& operator-=(const Vector2& o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vector2& operator*=(const Vector2& o) { x *= o.x; y *= o.y; return *this; }
    constexpr Vector2& operator/=(const Vector2& o) { x /= o.x; y /= o.y; return *this; }
    constexpr Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr Vector2& operator/=(float s) { x /= s; y /= s; return *this; }

    // Exact comparison; use Equals for computed values.
    constexpr bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vector2& o) const { return !(*this == o); }
    bool Equals(const Vector2& o, float epsilon = 1e-5f) const
    {
        return std::fabs(x - o.x) <= epsilon && std::fabs(y - o.y) <= epsilon;
    }

    constexpr float Dot(const Vector2& o) const { return x * o.x + y * o.y; }
    // z of the 3D cross product: positive when o lies counter-clockwise of this vector.
    constexpr float Cross(const Vector2& o) const { return x * o.y - y * o.x; }
    // This vector turned by +90 degrees.
    constexpr Vector2 GetPerpendicular() const { return {-y, x}; }

    constexpr float LengthSquared() const { return x * x + y * y; }
    float Length() const { return std::sqrt(LengthSquared()); }
    float Distance(const Vector2& o) const { return (*this - o).Length(); }
    constexpr float DistanceSquared(const Vector2& o) const { return (*this - o).LengthSquared(); }

    // Scales to unit length and returns the old length; a zero vector stays zero.
    float Normalize()
    {
        const float length = Length();
        if (length > 0.0f)
        {
            x /= length;
            y /= length;
        }
        return length;
    }
    Vector2 GetNormalized() const
    {
        Vector2 v = *this;
        v.Normalize();
        return v;
    }

    static constexpr Vector2 Lerp(const Vector2& a, const Vector2& b, float t) { return a + (b - a) * t; }
};

constexpr Vector2 operator*(float s, const Vector2& v) { return v * s; }

static_assert(sizeof(Vector2) == 8);
static_assert(std::is_trivially_copyable_v<Vector2> && std::is_standard_layout_v<Vector2>);
