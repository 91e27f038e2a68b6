#pragma once
#include "core/math/Vector3.h"

#include <type_traits>

// A plane as normal . p + distance = 0; points with a positive value lie in front of it (inside,
// for a frustum). Plain value, 16 bytes: the normal, then the distance.
struct Plane
{
    Vector3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;

    constexpr Plane() = default;
    constexpr Plane(const Vector3& normal_, float distance_) : normal(normal_), distance(distance_) {}

    // Signed distance when the normal is unit length.
    constexpr float GetDistanceTo(const Vector3& p) const { return normal.Dot(p) + distance; }

    // Scales normal and distance by 1 / |normal|; a zero normal is left as is.
    void Normalize()
    {
        const float length = normal.Length();
        if (length > 0.0f)
        {
            normal /= length;
            distance /= length;
        }
    }

    // Where the line through a and b meets the plane; false when it runs parallel to it.
    bool IntersectLine(const Vector3& a, const Vector3& b, Vector3& result) const
    {
        const float da = GetDistanceTo(a);
        const float denominator = da - GetDistanceTo(b);
        if (denominator == 0.0f)
            return false;
        result = a + (b - a) * (da / denominator);
        return true;
    }

    // The point shared by three planes; false when two of them are parallel.
    static bool IntersectPlanes(const Plane& p1, const Plane& p2, const Plane& p3, Vector3& result)
    {
        const Vector3 c23 = p2.normal.Cross(p3.normal);
        const float denominator = p1.normal.Dot(c23);
        if (denominator == 0.0f)
            return false;
        const Vector3 c31 = p3.normal.Cross(p1.normal);
        const Vector3 c12 = p1.normal.Cross(p2.normal);
        result = (c23 * p1.distance + c31 * p2.distance + c12 * p3.distance) * (-1.0f / denominator);
        return true;
    }
};

static_assert(sizeof(Plane) == 16);
static_assert(std::is_trivially_copyable_v<Plane>);
