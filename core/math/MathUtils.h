#pragma once
#include "core/math/Vector3.h"

#include <cmath>

// Scalar and segment helpers shared by the engine. Angles are degrees unless a name says radians.
class MathUtils
{
public:
    // pi / 180 as the engine has always rounded it; both conversions use it so they round-trip.
    static constexpr float DegToRadFactor = 0.017453292f;
    static constexpr float Pi = 3.14159265f;

    static constexpr float DegToRad(float degrees) { return degrees * DegToRadFactor; }
    static constexpr float RadToDeg(float radians) { return radians / DegToRadFactor; }

    static bool NearlyEqual(float a, float b, float epsilon = 1e-5f) { return std::fabs(a - b) <= epsilon; }

    // Distance from p to the segment a-b (to the nearer end when p projects outside it).
    static float CalcDistanceToSegment(const Vector3& p, const Vector3& a, const Vector3& b);
    // The point of segment a-b nearest to p. Note the order: the point comes last here.
    static Vector3 ClosestPointOnSegment(const Vector3& a, const Vector3& b, const Vector3& p);
    // Signed shortest turn from one angle to another, in [-180, 180); a half turn reads -180.
    static float DistanceBetweenAngles(float from, float to);
};
