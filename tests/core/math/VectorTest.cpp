/*
 * Tests the 2D and 3D vector types. It covers cross products and their handedness, normalising
 * with the zero vector left unchanged, distance and linear interpolation, tolerance-based Equals,
 * conversion between the two sizes and indexed access. Near, from the shared math test helpers,
 * compares within a tolerance wherever float rounding keeps results from matching exactly.
 */
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "tests/core/math/MathTestHelpers.h"

#include <gtest/gtest.h>

TEST(Vector3, CrossProductIsRightHanded)
{
    const Vector3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    struct Case
    {
        Vector3 a, b, expected;
    };
    // x × y = z and its cyclic shifts fix the right-handed order. Swapping the operands negates
    // the result, and a vector crossed with itself gives zero. (2,0,0) × (0,3,0) gives 6 on z
    // because the lengths multiply.
    const Case cases[] = {
        {x, y, z}, {y, z, x}, {z, x, y}, {y, x, -z}, {x, x, ZeroVector},
        {Vector3(2, 0, 0), Vector3(0, 3, 0), Vector3(0, 0, 6)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.Cross(c.b), c.expected) << ::testing::PrintToString(c.a) << " x " << ::testing::PrintToString(c.b);

    // The product is perpendicular to both inputs for any pair.
    const Vector3 a(1.5f, -2, 0.25f), b(-3, 0.5f, 4);
    // A tolerance is needed because these uneven components do not cancel exactly in float.
    EXPECT_NEAR(a.Cross(b).Dot(a), 0.0f, 1e-5f);
    EXPECT_NEAR(a.Cross(b).Dot(b), 0.0f, 1e-5f);
}

TEST(Vector3, NormalizeGivesUnitLengthAndLeavesZeroAlone)
{
    struct Case
    {
        Vector3 input;
        Vector3 expected;
        float oldLength;
    };
    // (3,4,0) has length 5 and becomes (0.6, 0.8, 0). (1,1,1) has length √3 ≈ 1.732, giving 1/√3 ≈
    // 0.577 on each axis.
    const Case cases[] = {
        {{3, 4, 0}, {0.6f, 0.8f, 0}, 5},
        {{0, 0, -2}, {0, 0, -1}, 2},
        {{1, 1, 1}, {0.57735027f, 0.57735027f, 0.57735027f}, 1.7320508f},
        {{0, 0, 0}, {0, 0, 0}, 0},
    };
    for (const Case& c : cases)
    {
        Vector3 v = c.input;
        // Normalize returns the length it had before scaling, 0 for the zero vector, which stays
        // zero.
        EXPECT_FLOAT_EQ(v.Normalize(), c.oldLength);
        EXPECT_TRUE(Near(v, c.expected));
        // GetNormalized is called on the const case input, so it hands back a normalised result
        // without changing that vector.
        EXPECT_TRUE(Near(c.input.GetNormalized(), c.expected));
    }

    Vector2 zero;
    EXPECT_EQ(zero.Normalize(), 0.0f);
    EXPECT_EQ(zero, Vector2(0, 0));
    EXPECT_TRUE(Near(Vector2(0, -5).GetNormalized(), Vector2(0, -1)));
}

TEST(Vector3, DistanceAndLerp)
{
    const Vector3 a(1, 2, 3), b(4, 6, 3);
    // a and b differ by (3, 4, 0), a 3-4-5 triangle, so the distance is 5 and its square is 25.
    EXPECT_FLOAT_EQ(a.Distance(b), 5.0f);
    EXPECT_FLOAT_EQ(a.DistanceSquared(b), 25.0f);
    EXPECT_EQ(Vector3::Lerp(a, b, 0), a);
    EXPECT_EQ(Vector3::Lerp(a, b, 1), b);
    // Halfway: (1 + 4) / 2 = 2.5 and (2 + 6) / 2 = 4. At t = 2, a + 2(b - a) gives (7, 10, 3).
    EXPECT_EQ(Vector3::Lerp(a, b, 0.5f), Vector3(2.5f, 4, 3));
    // Extrapolation is allowed.
    EXPECT_EQ(Vector3::Lerp(a, b, 2), Vector3(7, 10, 3));
}

TEST(Vector3, EqualsUsesTheToleranceOnEveryComponent)
{
    const Vector3 base(1, 2, 3);
    // A difference of 0.000005 is within the default tolerance and 0.001 is not. A tolerance of
    // 0.01 admits 0.001 but not 0.1.
    EXPECT_TRUE(base.Equals(Vector3(1.000005f, 2, 3)));
    EXPECT_FALSE(base.Equals(Vector3(1, 2, 3.001f)));
    EXPECT_TRUE(base.Equals(Vector3(1, 2, 3.001f), 0.01f));
    EXPECT_FALSE(base.Equals(Vector3(1.1f, 2, 3), 0.01f));
}

TEST(Vector3, ConvertsFromAndToVector2)
{
    const Vector3 v(Vector2(4, 5));
    EXPECT_EQ(v, Vector3(4, 5, 0));
    EXPECT_EQ(Vector3(Vector2(4, 5), 7).XY(), Vector2(4, 5));
    Vector3 w(1, 2, 3);
    // operator[] returns a writable component, with index 2 being z.
    w[2] = 9;
    EXPECT_EQ(w.z, 9.0f);
    EXPECT_EQ(w[0] + w[1], 3.0f);
}

TEST(Vector2, CrossSignTellsTheTurnDirection)
{
    const Vector2 right(1, 0);
    // A positive cross means the second vector lies counter-clockwise from the first.
    EXPECT_GT(right.Cross(Vector2(0, 1)), 0.0f);  // counter-clockwise
    EXPECT_LT(right.Cross(Vector2(0, -1)), 0.0f); // clockwise
    EXPECT_EQ(right.Cross(Vector2(-3, 0)), 0.0f); // collinear
    // The perpendicular is the +90 degree turn.
    EXPECT_EQ(right.GetPerpendicular(), Vector2(0, 1));
    // Both cases agree with (x, y) becoming (-y, x).
    EXPECT_EQ(Vector2(0, 1).GetPerpendicular(), Vector2(-1, 0));
}
