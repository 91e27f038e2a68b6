#pragma once
#include "core/math/Vector2.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

// Rectangles given by a corner (x, y) and a size; 16 bytes each, in the order x, y, width, height.
// A rectangle covers [x, x + width) by [y, y + height): the far edges are outside, so rectangles
// that share an edge neither overlap nor both contain a point on it. A size of zero or less is empty.

// Float rectangle, used for screen areas and texture regions.
struct FRect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr FRect() = default;
    constexpr FRect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}

    constexpr float GetMaxX() const { return x + width; }
    constexpr float GetMaxY() const { return y + height; }
    constexpr bool IsEmpty() const { return !(width > 0.0f && height > 0.0f); }

    constexpr bool Contains(float px, float py) const
    {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    constexpr bool Contains(const Vector2& p) const { return Contains(p.x, p.y); }
    constexpr bool Intersects(const FRect& o) const
    {
        return !IsEmpty() && !o.IsEmpty() && x < o.x + o.width && o.x < x + width && y < o.y + o.height &&
               o.y < y + height;
    }
    // The overlap of both rectangles; false and an all-zero result when they do not overlap.
    bool Intersect(const FRect& o, FRect& result) const
    {
        if (!Intersects(o))
        {
            result = FRect();
            return false;
        }
        const float left = std::max(x, o.x), top = std::max(y, o.y);
        result = FRect(left, top, std::min(GetMaxX(), o.GetMaxX()) - left, std::min(GetMaxY(), o.GetMaxY()) - top);
        return true;
    }

    constexpr bool operator==(const FRect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    constexpr bool operator!=(const FRect& o) const { return !(*this == o); }
};

// Integer rectangle, used for pixel areas (viewports, scissor boxes, atlas cells).
struct IRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    constexpr IRect() = default;
    constexpr IRect(int32_t x_, int32_t y_, int32_t width_, int32_t height_)
        : x(x_), y(y_), width(width_), height(height_) {}

    constexpr int32_t GetMaxX() const { return x + width; }
    constexpr int32_t GetMaxY() const { return y + height; }
    constexpr bool IsEmpty() const { return width <= 0 || height <= 0; }

    constexpr bool Contains(int32_t px, int32_t py) const
    {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    constexpr bool Intersects(const IRect& o) const
    {
        return !IsEmpty() && !o.IsEmpty() && x < o.x + o.width && o.x < x + width && y < o.y + o.height &&
               o.y < y + height;
    }
    // The overlap of both rectangles; false and an all-zero result when they do not overlap.
    bool Intersect(const IRect& o, IRect& result) const
    {
        if (!Intersects(o))
        {
            result = IRect();
            return false;
        }
        const int32_t left = std::max(x, o.x), top = std::max(y, o.y);
        result = IRect(left, top, std::min(GetMaxX(), o.GetMaxX()) - left, std::min(GetMaxY(), o.GetMaxY()) - top);
        return true;
    }

    constexpr bool operator==(const IRect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    constexpr bool operator!=(const IRect& o) const { return !(*this == o); }
};

static_assert(sizeof(FRect) == 16 && sizeof(IRect) == 16);
static_assert(std::is_trivially_copyable_v<FRect> && std::is_trivially_copyable_v<IRect>);
