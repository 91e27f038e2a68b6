#pragma once
#include "core/math/Vector3.h"

#include <type_traits>

struct Matrix;

// An axis-aligned box given by its corners Min and Max (inclusive); 24 bytes, Min then Max.
// The empty box has Min at +EmptyBound and Max at -EmptyBound on every axis, so that adding the
// first point makes the box that point.
struct AxisAlignedBox
{
    static constexpr float EmptyBound = 3.4028235e38f;

    Vector3 Min{EmptyBound, EmptyBound, EmptyBound};
    Vector3 Max{-EmptyBound, -EmptyBound, -EmptyBound};

    constexpr AxisAlignedBox() = default;
    constexpr AxisAlignedBox(const Vector3& min, const Vector3& max) : Min(min), Max(max) {}

    constexpr void SetEmpty() { *this = AxisAlignedBox(); }
    // True when Min exceeds Max on any axis; such a box contains and intersects nothing.
    constexpr bool IsEmpty() const { return Min.x > Max.x || Min.y > Max.y || Min.z > Max.z; }

    void AddPoint(const Vector3& p);
    // Grows to cover the other box too; merging an empty box changes nothing.
    void Merge(const AxisAlignedBox& other);

    // Faces count as inside.
    bool Contains(const Vector3& p) const;
    bool Contains(const AxisAlignedBox& other) const;
    // Boxes that only touch intersect.
    bool Intersects(const AxisAlignedBox& other) const;

    // Zero for an empty box.
    Vector3 GetCenter() const;
    // Half the size along each axis; zero for an empty box.
    Vector3 GetExtent() const;
    Vector3 GetSize() const;
    // Corner i (0..7): bit 0 picks Max.x, bit 1 Max.y, bit 2 Max.z.
    Vector3 GetCorner(int i) const;

    // The smallest box holding this box's eight corners after transforming them by m (affine part).
    AxisAlignedBox Transformed(const Matrix& m) const;
    void Transform(const Matrix& m) { *this = Transformed(m); }

    constexpr bool operator==(const AxisAlignedBox& o) const { return Min == o.Min && Max == o.Max; }
    constexpr bool operator!=(const AxisAlignedBox& o) const { return !(*this == o); }
};

static_assert(sizeof(AxisAlignedBox) == 24);
static_assert(std::is_trivially_copyable_v<AxisAlignedBox> && std::is_standard_layout_v<AxisAlignedBox>);
