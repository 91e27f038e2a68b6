#pragma once
#include <cmath>
#include <cstdint>
#include <type_traits>

// Colours in two precisions: Color holds four floats where 1.0 is full intensity or opacity;
// ColorRGB and ColorRGBA hold bytes (255 = full) in the order r, g, b[, a] that vertex data uses.

// Three bytes r, g, b.
struct ColorRGB
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    constexpr ColorRGB() = default;
    constexpr ColorRGB(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}

    constexpr bool operator==(const ColorRGB& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const ColorRGB& o) const { return !(*this == o); }
};

// Four bytes r, g, b, a. Read as a little-endian 32-bit word the memory order is 0xAABBGGRR (ABGR).
struct ColorRGBA
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr ColorRGBA() = default;
    constexpr ColorRGBA(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr explicit ColorRGBA(const ColorRGB& c, uint8_t a_ = 255) : r(c.r), g(c.g), b(c.b), a(a_) {}

    // Packed words as authored in code: 0xAARRGGBB and 0xAABBGGRR.
    static constexpr ColorRGBA FromARGB(uint32_t argb)
    {
        return {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)};
    }
    static constexpr ColorRGBA FromABGR(uint32_t abgr)
    {
        return {uint8_t(abgr), uint8_t(abgr >> 8), uint8_t(abgr >> 16), uint8_t(abgr >> 24)};
    }
    constexpr uint32_t ToARGB() const { return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b; }
    constexpr uint32_t ToABGR() const { return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(g) << 8 | r; }

    constexpr ColorRGB RGB() const { return {r, g, b}; }

    constexpr bool operator==(const ColorRGBA& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const ColorRGBA& o) const { return !(*this == o); }
};

// Four floats r, g, b, a; values outside 0..1 are allowed while computing and clamped on conversion to bytes.
struct Color
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr explicit Color(const ColorRGBA& c)
        : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}
    constexpr explicit Color(const ColorRGB& c, float a_ = 1.0f)
        : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(a_) {}

    static constexpr Color FromARGB(uint32_t argb) { return Color(ColorRGBA::FromARGB(argb)); }

    // Each channel clamped to 0..1 and rounded to the nearest of 0..255; NaN becomes 0.
    static constexpr uint8_t ToByte(float v)
    {
        if (!(v > 0.0f))
            return 0;
        if (v >= 1.0f)
            return 255;
        return uint8_t(v * 255.0f + 0.5f);
    }
    constexpr ColorRGBA ToRGBA() const { return {ToByte(r), ToByte(g), ToByte(b), ToByte(a)}; }
    constexpr ColorRGB ToRGB() const { return {ToByte(r), ToByte(g), ToByte(b)}; }
    constexpr uint32_t ToARGB() const { return ToRGBA().ToARGB(); }

    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    // Component-wise product: modulating one colour by another.
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
    constexpr Color& operator+=(const Color& o) { r += o.r; g += o.g; b += o.b; a += o.a; return *this; }
    constexpr Color& operator-=(const Color& o) { r -= o.r; g -= o.g; b -= o.b; a -= o.a; return *this; }
    constexpr Color& operator*=(const Color& o) { r *= o.r; g *= o.g; b *= o.b; a *= o.a; return *this; }
    constexpr Color& operator*=(float s) { r *= s; g *= s; b *= s; a *= s; return *this; }

    constexpr bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color& o) const { return !(*this == o); }
    bool Equals(const Color& o, float epsilon = 1e-5f) const
    {
        return std::fabs(r - o.r) <= epsilon && std::fabs(g - o.g) <= epsilon && std::fabs(b - o.b) <= epsilon &&
               std::fabs(a - o.a) <= epsilon;
    }

    static constexpr Color Lerp(const Color& from, const Color& to, float t) { return from + (to - from) * t; }
};

constexpr Color operator*(float s, const Color& c) { return c * s; }

static_assert(sizeof(ColorRGB) == 3 && sizeof(ColorRGBA) == 4 && sizeof(Color) == 16);
static_assert(std::is_trivially_copyable_v<Color> && std::is_trivially_copyable_v<ColorRGBA> &&
              std::is_trivially_copyable_v<ColorRGB>);

inline constexpr Color ZeroColor{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color OneColor{1.0f, 1.0f, 1.0f, 1.0f};
