#include "core/math/CatmullRomCurve.h"
#include "core/math/CurveWalker.h"
#include "core/math/MathUtils.h"
#include "tests/core/math/MathTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Unevenly spaced points on the x axis, 6 units long in all.
CatmullRomCurve StraightCurve()
{
    CatmullRomCurve curve;
    for (float x : {0.0f, 1.0f, 3.0f, 6.0f})
        curve.AddPoint({x, 0, 0});
    return curve;
}
} // namespace

TEST(CurveWalker, StartsAtTheFirstPoint)
{
    CatmullRomCurve curve = StraightCurve();
    const CurveWalker walker(&curve);
    EXPECT_EQ(walker.GetPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(walker.GetDistance(), 0.0f);
    EXPECT_EQ(walker.GetSegment(), 0);
}

TEST(CurveWalker, AdvancesAtConstantSpeedAcrossSegments)
{
    CatmullRomCurve curve = StraightCurve();
    CurveWalker walker(&curve);
    // Equal steps give equal distances even though the segments differ in length.
    for (int step = 1; step <= 11; ++step)
    {
        ASSERT_TRUE(walker.Advance(0.5f)) << "step " << step;
        EXPECT_TRUE(Near(walker.GetPosition(), Vector3(0.5f * float(step), 0, 0), 1e-4f)) << "step " << step;
        EXPECT_GT(walker.GetTangent().x, 0.0f);
        EXPECT_NEAR(walker.GetTangent().y, 0.0f, 1e-5f);
    }
    EXPECT_EQ(walker.GetSegment(), 2);

    // Past the end the walk reports false and the position stays put, also on later calls.
    const Vector3 last = walker.GetPosition();
    EXPECT_FALSE(walker.Advance(1.0f));
    EXPECT_EQ(walker.GetPosition(), last);
    EXPECT_FALSE(walker.Advance(0.1f));
}

TEST(CurveWalker, OneLongStepLandsWhereSmallStepsDo)
{
    CatmullRomCurve curve = StraightCurve();
    CurveWalker walker(&curve);
    ASSERT_TRUE(walker.Advance(4.25f));
    EXPECT_TRUE(Near(walker.GetPosition(), Vector3(4.25f, 0, 0), 1e-4f));

    CurveWalker overshoot(&curve);
    EXPECT_FALSE(overshoot.Advance(7.0f));
}

TEST(CurveWalker, ResetStartsOver)
{
    CatmullRomCurve curve = StraightCurve();
    CurveWalker walker(&curve);
    ASSERT_TRUE(walker.Advance(2.0f));
    EXPECT_FALSE(walker.Advance(10.0f));
    walker.Reset();
    EXPECT_EQ(walker.GetPosition(), Vector3(0, 0, 0));
    ASSERT_TRUE(walker.Advance(1.5f));
    EXPECT_TRUE(Near(walker.GetPosition(), Vector3(1.5f, 0, 0), 1e-4f));
}

TEST(CurveWalker, EqualStepsOnABendCoverEqualArcs)
{
    // A closed loop through eight points of a circle of radius 2: the parameter speed varies, the
    // walker's must not.
    CatmullRomCurve curve;
    for (int i = 0; i <= 8; ++i)
    {
        const float a = MathUtils::DegToRad(45.0f * float(i % 8));
        curve.AddPoint({2 * std::cos(a), 2 * std::sin(a), 0});
    }
    curve.SetClosed(true);

    CurveWalker walker(&curve);
    Vector3 previous = walker.GetPosition();
    const float step = 0.1f;
    int steps = 0;
    while (walker.Advance(step))
    {
        EXPECT_NEAR(previous.Distance(walker.GetPosition()), step, step * 0.02f) << "step " << steps;
        // The tangent follows the direction of travel.
        EXPECT_GT(walker.GetTangent().Dot(walker.GetPosition() - previous), 0.0f) << "step " << steps;
        previous = walker.GetPosition();
        ++steps;
    }
    // About the circumference of the circle, 4 pi.
    EXPECT_NEAR(float(steps) * step, 4 * MathUtils::Pi, 0.3f);
}

TEST(CurveWalker, CurvesWithoutSegments)
{
    CatmullRomCurve empty;
    CurveWalker onEmpty(&empty);
    EXPECT_FALSE(onEmpty.Advance(0.1f));

    CatmullRomCurve single;
    single.AddPoint({4, 5, 6});
    CurveWalker onSingle(&single);
    EXPECT_EQ(onSingle.GetPosition(), Vector3(4, 5, 6));
    EXPECT_FALSE(onSingle.Advance(0.1f));

    CurveWalker onNothing(nullptr);
    EXPECT_FALSE(onNothing.Advance(0.1f));
}
