/*
 * A two-float texture coordinate with componentwise add, subtract, scale, exact equality and
 * interpolation, all constexpr.
 */
#pragma once
#include <type_traits>

// A texture coordinate (u, v); plain value, 8 bytes, memory order u, v as vertex formats expect.
struct TexCoord
{
    float u = 0.0f;
    float v = 0.0f;

    constexpr TexCoord() = default;
    constexpr TexCoord(float u_, float v_) : u(u_), v(v_) {}

    constexpr TexCoord operator+(const TexCoord& o) const { return {u + o.u, v + o.v}; }
    constexpr TexCoord operator-(const TexCoord& o) const { return {u - o.u, v - o.v}; }
    constexpr TexCoord operator*(float s) const { return {u * s, v * s}; }
    // Compares exactly, with no tolerance, so computed coordinates may differ by rounding.
    constexpr bool operator==(const TexCoord& o) const { return u == o.u && v == o.v; }
    constexpr bool operator!=(const TexCoord& o) const { return !(*this == o); }

    // t is not clamped: t = 0.5 between (0, 0) and (1, 2) gives (0.5, 1), and t outside 0..1
    // extrapolates.
    static constexpr TexCoord Lerp(const TexCoord& a, const TexCoord& b, float t) { return a + (b - a) * t; }
};

static_assert(sizeof(TexCoord) == 8);
static_assert(std::is_trivially_copyable_v<TexCoord> && std::is_standard_layout_v<TexCoord>);
