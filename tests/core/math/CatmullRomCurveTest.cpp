#include "core/math/CatmullRomCurve.h"
#include "tests/core/math/MathTestHelpers.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace
{
CatmullRomCurve MakeCurve(std::initializer_list<Vector3> points, bool closed = false)
{
    CatmullRomCurve curve;
    for (const Vector3& p : points)
        curve.AddPoint(p);
    curve.SetClosed(closed);
    return curve;
}

// The unit square walked counter-clockwise, with the first point repeated at the end.
CatmullRomCurve Square(bool closed)
{
    return MakeCurve({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, closed);
}
} // namespace

TEST(CatmullRomCurve, EmptyAndSinglePointCurves)
{
    const CatmullRomCurve empty;
    EXPECT_EQ(empty.GetNumPoints(), 0);
    EXPECT_EQ(empty.Interpolate(0.5f), ZeroVector);
    EXPECT_EQ(empty.Interpolate(0u, 0.5f), ZeroVector);
    EXPECT_EQ(empty.CalculateSegmentLength(0, 10), 0.0f);

    const Vector3 p(3, -2, 7);
    const CatmullRomCurve one = MakeCurve({p});
    for (float u : {0.0f, 0.3f, 1.0f})
        EXPECT_EQ(one.Interpolate(u), p) << "u " << u;
    EXPECT_EQ(one.Interpolate(0u, 0.7f), p);
    EXPECT_EQ(one.GetTangent(0, 0.5f), ZeroVector);
}

TEST(CatmullRomCurve, PassesThroughItsControlPoints)
{
    const CatmullRomCurve curve = MakeCurve({{0, 0, 0}, {2, 1, 0}, {3, 4, 1}, {-1, 5, 2}});
    for (unsigned int segment = 0; segment < 3; ++segment)
    {
        EXPECT_TRUE(Near(curve.Interpolate(segment, 0.0f), curve.GetPoint(segment))) << "segment " << segment;
        EXPECT_TRUE(Near(curve.Interpolate(segment, 1.0f), curve.GetPoint(segment + 1))) << "segment " << segment;
    }
    // The whole-curve parameter: 0 is the first point, 1 the last, each segment an equal share.
    EXPECT_EQ(curve.Interpolate(0.0f), curve.GetPoint(0));
    EXPECT_EQ(curve.Interpolate(1.0f), curve.GetPoint(3));
    EXPECT_TRUE(Near(curve.Interpolate(2.0f / 3.0f), curve.GetPoint(2), 1e-4f));
    EXPECT_TRUE(Near(curve.Interpolate(0.5f), curve.Interpolate(1u, 0.5f), 1e-5f));
    // The last point has no segment after it; out of range parameters clamp.
    EXPECT_EQ(curve.Interpolate(3u, 0.5f), curve.GetPoint(3));
    EXPECT_EQ(curve.Interpolate(99u, 0.5f), curve.GetPoint(3));
    EXPECT_EQ(curve.Interpolate(1.5f), curve.GetPoint(3));
    EXPECT_EQ(curve.Interpolate(-0.5f), curve.GetPoint(0));
}

TEST(CatmullRomCurve, EvenlyOrUnevenlySpacedPointsOnALineGiveAStraightLine)
{
    // Pulling the neighbours to each segment's length keeps uneven spacing from overshooting.
    const CatmullRomCurve curve = MakeCurve({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {6, 0, 0}});
    struct Case
    {
        unsigned int segment;
        float t;
        float x;
    };
    const Case cases[] = {{0, 0.25f, 0.25f}, {0, 0.5f, 0.5f}, {1, 0.5f, 2.0f}, {1, 0.9f, 2.8f}, {2, 0.5f, 4.5f}};
    for (const Case& c : cases)
        EXPECT_TRUE(Near(curve.Interpolate(c.segment, c.t), Vector3(c.x, 0, 0))) << c.segment << " " << c.t;
    // The tangent of a straight segment is the chord.
    EXPECT_TRUE(Near(curve.GetTangent(1, 0.3f), Vector3(2, 0, 0)));
}

TEST(CatmullRomCurve, OnlyTheNeighboursDirectionShapesASegment)
{
    // Same direction to the following point, very different distance.
    const CatmullRomCurve nearNext = MakeCurve({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}});
    const CatmullRomCurve farNext = MakeCurve({{0, 0, 0}, {1, 0, 0}, {11, 10, 0}});
    for (float t : {0.2f, 0.5f, 0.8f})
        EXPECT_TRUE(Near(nearNext.Interpolate(0u, t), farNext.Interpolate(0u, t))) << "t " << t;
}

TEST(CatmullRomCurve, OpenEndsMirrorAndClosedEndsWrap)
{
    // Hand-computed: for segment 0 of the square the neighbours are P[n-2] = (0, 1) when closed
    // and the mirror (-1, 0) when open; for the last segment, P[1] = (1, 0) against (0, -1).
    struct Case
    {
        bool closed;
        unsigned int segment;
        Vector3 expected;
    };
    const Case cases[] = {
        {false, 0, {0.5625f, -0.0625f, 0}},
        {true, 0, {0.5f, -0.125f, 0}},
        {false, 3, {-0.0625f, 0.5625f, 0}},
        {true, 3, {-0.125f, 0.5f, 0}},
        // Middle segments have real neighbours either way.
        {false, 1, {1.125f, 0.5f, 0}},
        {true, 1, {1.125f, 0.5f, 0}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(Square(c.closed).Interpolate(c.segment, 0.5f), c.expected))
            << (c.closed ? "closed" : "open") << " segment " << c.segment;

    // Closed, the curve leaves the start the way it arrived at the end: no corner at the seam.
    const CatmullRomCurve closed = Square(true);
    const float h = 1e-3f;
    const Vector3 arriving = (closed.Interpolate(3u, 1.0f) - closed.Interpolate(3u, 1.0f - h)) / h;
    const Vector3 leaving = (closed.Interpolate(0u, h) - closed.Interpolate(0u, 0.0f)) / h;
    EXPECT_TRUE(Near(arriving, leaving, 1e-2f));
}

TEST(CatmullRomCurve, TangentIsTheDerivativeOfTheOpenCurve)
{
    const CatmullRomCurve curve = MakeCurve({{0, 0, 0}, {2, 1, 0}, {3, 4, 1}, {-1, 5, 2}});
    const float h = 1e-3f;
    for (unsigned int segment = 0; segment < 3; ++segment)
    {
        for (float t : {0.1f, 0.5f, 0.9f})
        {
            const Vector3 numeric = (curve.Interpolate(segment, t + h) - curve.Interpolate(segment, t - h)) / (2 * h);
            EXPECT_TRUE(Near(curve.GetTangent(segment, t), numeric, 2e-2f)) << segment << " " << t;
        }
    }
    EXPECT_EQ(curve.GetTangent(3, 0.5f), ZeroVector);
}

TEST(CatmullRomCurve, SegmentLengthSumsChordsOfTheSamples)
{
    const CatmullRomCurve straight = MakeCurve({{0, 0, 0}, {3, 4, 0}, {6, 8, 0}});
    EXPECT_EQ(straight.CalculateSegmentLength(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(straight.CalculateSegmentLength(0, 1), 5.0f);
    EXPECT_NEAR(straight.CalculateSegmentLength(1, 20), 5.0f, 1e-4f);

    // On a bend, finer sampling can only add length, approaching the arc from below.
    const CatmullRomCurve bend = Square(false);
    const float coarse = bend.CalculateSegmentLength(1, 1);
    const float medium = bend.CalculateSegmentLength(1, 8);
    const float fine = bend.CalculateSegmentLength(1, 64);
    EXPECT_FLOAT_EQ(coarse, 1.0f);
    EXPECT_GT(medium, coarse);
    EXPECT_GE(fine, medium);
    EXPECT_LT(fine - medium, 0.01f);
}

TEST(CatmullRomCurve, EditingPoints)
{
    CatmullRomCurve curve = MakeCurve({{0, 0, 0}, {1, 0, 0}});
    curve.UpdatePoint(1, {2, 0, 0});
    curve.UpdatePoint(7, {9, 9, 9}); // past the end: ignored
    EXPECT_EQ(curve.GetNumPoints(), 2);
    EXPECT_EQ(curve.Interpolate(1.0f), Vector3(2, 0, 0));
    curve.Clear();
    EXPECT_EQ(curve.GetNumPoints(), 0);
}
