/*
 * Tests MathUtils angle, segment and degree-radian helpers. It uses hand-made cases and a grid
 * sweep of angle pairs that checks the range and the landing point of every result.
 */
#include "core/math/MathUtils.h"
#include "tests/core/math/MathTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(MathUtils, DistanceBetweenAnglesIsTheShortestSignedTurn)
{
    struct Case
    {
        float from, to, expected;
    };
    // The result is to minus from, wrapped into [-180, 180). Exact opposites give -180: 0 to 180
    // gives -180. Angles that name the same direction, such as 10 and -350, give 0.
    const Case cases[] = {
        {350, 10, 20},   {10, 350, -20},   {0, 180, -180},  {180, 0, -180}, {0, 90, 90},
        {90, 0, -90},    {-170, 170, -20}, {170, -170, 20}, {0, 0, 0},      {45, 45 + 3 * 360, 0},
        {720, 10, 10},   {359, 1, 2},      {0, 179, 179},   {0, 181, -179}, {-90, 90, -180},
        {10, -350, 0},   {0, -180, -180},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(MathUtils::DistanceBetweenAngles(c.from, c.to), c.expected, 1e-4f) << c.from << " -> " << c.to;

    // Whatever the inputs, the turn lands on the target and stays in [-180, 180).
    for (float from = -725.0f; from <= 725.0f; from += 36.5f)
    {
        for (float to = -725.0f; to <= 725.0f; to += 17.25f)
        {
            const float d = MathUtils::DistanceBetweenAngles(from, to);
            EXPECT_GE(d, -180.0f);
            EXPECT_LT(d, 180.0f);
            // This measures how far from + d is from to, modulo 360. Adding 1 before fmod and
            // subtracting it afterwards turns a miss just under 360 into a small negative. For
            // example, 359.9995 becomes 360.9995, then 0.9995, then -0.0005.
            const float miss = std::fmod(std::fabs(from + d - to) + 1.0f, 360.0f) - 1.0f;
            EXPECT_NEAR(miss, 0.0f, 1e-3f) << from << " -> " << to;
        }
    }
}

TEST(MathUtils, SegmentDistanceUsesTheNearerEndOutsideTheSegment)
{
    const Vector3 a(0, 0, 0), b(10, 0, 0);
    struct Case
    {
        Vector3 p;
        float distance;
        Vector3 closest;
    };
    // For the point (13, 0, 4), which lies beyond b, the closest point is b = (10, 0, 0), at a
    // distance of sqrt(9 + 16) = 5.
    const Case cases[] = {
        {{5, 3, 0}, 3, {5, 0, 0}},    // projects inside
        {{-3, 4, 0}, 5, {0, 0, 0}},   // before a
        {{13, 0, 4}, 5, {10, 0, 0}},  // beyond b
        {{7, 0, 0}, 0, {7, 0, 0}},    // on the segment
        {{20, 0, 0}, 10, {10, 0, 0}}, // on the line, past b
    };
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(MathUtils::CalcDistanceToSegment(c.p, a, b), c.distance) << ::testing::PrintToString(c.p);
        // The point comes last in ClosestPointOnSegment.
        EXPECT_TRUE(Near(MathUtils::ClosestPointOnSegment(a, b, c.p), c.closest)) << ::testing::PrintToString(c.p);
    }

    // A segment of zero length is a point.
    EXPECT_FLOAT_EQ(MathUtils::CalcDistanceToSegment({3, 4, 0}, ZeroVector, ZeroVector), 5.0f);
    // On a segment of zero length, the only closest point is that point itself.
    EXPECT_EQ(MathUtils::ClosestPointOnSegment(OneVector, OneVector, {9, 9, 9}), OneVector);
}

TEST(MathUtils, DegreeRadianConversionsRoundTrip)
{
    EXPECT_NEAR(MathUtils::DegToRad(180), 3.14159265f, 1e-6f);
    EXPECT_NEAR(MathUtils::RadToDeg(MathUtils::Pi / 2), 90.0f, 1e-4f);
    for (float degrees : {-720.0f, -90.0f, 0.0f, 1.0f, 45.0f, 359.0f})
        EXPECT_NEAR(MathUtils::RadToDeg(MathUtils::DegToRad(degrees)), degrees, 1e-4f);
}
