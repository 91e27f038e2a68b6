#include "core/math/AxisAlignedBox.h"

#include "core/math/Matrix.h"

#include <algorithm>

void AxisAlignedBox::AddPoint(const Vector3& p)
{
    Min = {std::min(Min.x, p.x), std::min(Min.y, p.y), std::min(Min.z, p.z)};
    Max = {std::max(Max.x, p.x), std::max(Max.y, p.y), std::max(Max.z, p.z)};
}

void AxisAlignedBox::Merge(const AxisAlignedBox& other)
{
    // An empty box's inverted corners would still move Min or Max on axes where it is not inverted.
    if (other.IsEmpty())
        return;
    AddPoint(other.Min);
    AddPoint(other.Max);
}

bool AxisAlignedBox::Contains(const Vector3& p) const
{
    return p.x >= Min.x && p.x <= Max.x && p.y >= Min.y && p.y <= Max.y && p.z >= Min.z && p.z <= Max.z;
}

bool AxisAlignedBox::Contains(const AxisAlignedBox& other) const
{
    return !other.IsEmpty() && Contains(other.Min) && Contains(other.Max);
}

bool AxisAlignedBox::Intersects(const AxisAlignedBox& other) const
{
    if (IsEmpty() || other.IsEmpty())
        return false;
    return Min.x <= other.Max.x && other.Min.x <= Max.x && Min.y <= other.Max.y && other.Min.y <= Max.y &&
           Min.z <= other.Max.z && other.Min.z <= Max.z;
}

Vector3 AxisAlignedBox::GetCenter() const
{
    if (IsEmpty())
        return ZeroVector;
    return (Min + Max) * 0.5f;
}

Vector3 AxisAlignedBox::GetExtent() const
{
    return GetSize() * 0.5f;
}

Vector3 AxisAlignedBox::GetSize() const
{
    if (IsEmpty())
        return ZeroVector;
    return Max - Min;
}

Vector3 AxisAlignedBox::GetCorner(int i) const
{
    return {(i & 1) ? Max.x : Min.x, (i & 2) ? Max.y : Min.y, (i & 4) ? Max.z : Min.z};
}

AxisAlignedBox AxisAlignedBox::Transformed(const Matrix& m) const
{
    if (IsEmpty())
        return *this;
    // Each output axis is a sum of independent terms, one per input axis; taking the smaller and
    // the larger of each term gives the tight bounds without transforming all eight corners.
    AxisAlignedBox result(m.GetTranslation(), m.GetTranslation());
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            const float a = m.At(row, column) * Min[column];
            const float b = m.At(row, column) * Max[column];
            result.Min[row] += std::min(a, b);
            result.Max[row] += std::max(a, b);
        }
    }
    return result;
}
