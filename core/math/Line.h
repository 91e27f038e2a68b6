#pragma once
#include "core/math/Vector3.h"

// A line segment from start to end; what frustum clipping shortens in place.
struct Line
{
    Vector3 start;
    Vector3 end;

    constexpr Line() = default;
    constexpr Line(const Vector3& start_, const Vector3& end_) : start(start_), end(end_) {}

    float GetLength() const { return start.Distance(end); }
};
