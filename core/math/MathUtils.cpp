#include "core/math/MathUtils.h"

Vector3 MathUtils::ClosestPointOnSegment(const Vector3& a, const Vector3& b, const Vector3& p)
{
    const Vector3 ab = b - a;
    const float lengthSquared = ab.LengthSquared();
    // A zero-length segment is its own nearest point; dividing would give NaN.
    if (lengthSquared <= 0.0f)
        return a;
    float t = (p - a).Dot(ab) / lengthSquared;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return a + ab * t;
}

float MathUtils::CalcDistanceToSegment(const Vector3& p, const Vector3& a, const Vector3& b)
{
    return p.Distance(ClosestPointOnSegment(a, b, p));
}

float MathUtils::DistanceBetweenAngles(float from, float to)
{
    float d = std::fmod(to - from, 360.0f); // (-360, 360)
    if (d < -180.0f)
        d += 360.0f;
    // Not an else: the addition above can round up to exactly +180, which belongs to the other end.
    if (d >= 180.0f)
        d -= 360.0f;
    return d;
}
