/*
 * Tests AxisAlignedBox: the empty state, growing by points and by merging, inclusive containment
 * and intersection, and transforming a box. The expected boxes are worked out by hand or by brute
 * force over the eight corners.
 */
#include "core/math/AxisAlignedBox.h"
#include "core/math/Matrix.h"
#include "tests/core/math/MathTestHelpers.h"

#include <gtest/gtest.h>

TEST(AxisAlignedBox, StartsEmptyWithInvertedMaximalBounds)
{
    const AxisAlignedBox box;
    EXPECT_TRUE(box.IsEmpty());
    // An empty box has Min at the largest float and Max at its negation. The first AddPoint
    // therefore replaces both bounds.
    EXPECT_EQ(box.Min, Vector3(3.4028235e38f, 3.4028235e38f, 3.4028235e38f));
    EXPECT_EQ(box.Max, -box.Min);
    // For an empty box, the center and extent are expected to be zero rather than values taken
    // from the huge bounds.
    EXPECT_EQ(box.GetCenter(), ZeroVector);
    EXPECT_EQ(box.GetExtent(), ZeroVector);
    EXPECT_FALSE(box.Contains(ZeroVector));
    EXPECT_FALSE(box.Intersects(AxisAlignedBox(-OneVector, OneVector)));
}

TEST(AxisAlignedBox, AddingPointsGrowsTheBox)
{
    AxisAlignedBox box;
    box.AddPoint({1, 2, 3});
    EXPECT_FALSE(box.IsEmpty());
    // After one point the box has no volume: Min equals Max.
    EXPECT_EQ(box, AxisAlignedBox({1, 2, 3}, {1, 2, 3}));
    box.AddPoint({-1, 5, 3});
    box.AddPoint({0, 0, 4});
    EXPECT_EQ(box, AxisAlignedBox({-1, 0, 3}, {1, 5, 4}));
    // Center is (Min + Max) / 2: ((-1 + 1) / 2, (0 + 5) / 2, (3 + 4) / 2) = (0, 2.5, 3.5). Extent
    // is half the size (2, 5, 1).
    EXPECT_EQ(box.GetCenter(), Vector3(0, 2.5f, 3.5f));
    EXPECT_EQ(box.GetExtent(), Vector3(1, 2.5f, 0.5f));
    EXPECT_EQ(box.GetSize(), Vector3(2, 5, 1));

    box.SetEmpty();
    EXPECT_TRUE(box.IsEmpty());
}

TEST(AxisAlignedBox, MergeIgnoresEmptyBoxes)
{
    const AxisAlignedBox a({0, 0, 0}, {1, 1, 1});
    AxisAlignedBox merged = a;
    // Merging an empty box changes nothing, and merging into an empty box copies the other box.
    merged.Merge(AxisAlignedBox());
    EXPECT_EQ(merged, a);

    AxisAlignedBox fromEmpty;
    fromEmpty.Merge(a);
    EXPECT_EQ(fromEmpty, a);

    merged.Merge(AxisAlignedBox({2, -1, 0.5f}, {3, 0, 0.5f}));
    // Per-axis min and max of (0, 0, 0)-(1, 1, 1) and (2, -1, 0.5)-(3, 0, 0.5).
    EXPECT_EQ(merged, AxisAlignedBox({0, -1, 0}, {3, 1, 1}));
}

TEST(AxisAlignedBox, ContainsAndIntersectsIncludeTheFaces)
{
    const AxisAlignedBox box({0, 0, 0}, {2, 2, 2});
    struct PointCase
    {
        Vector3 p;
        bool inside;
    };
    // Points on a face count as inside: a coordinate of exactly 0 or 2 is contained, but 2.001 is
    // not.
    const PointCase points[] = {
        {{1, 1, 1}, true}, {{0, 0, 0}, true}, {{2, 2, 2}, true}, {{2, 1, 0}, true},
        {{2.001f, 1, 1}, false}, {{1, -0.001f, 1}, false}, {{1, 1, 3}, false},
    };
    for (const PointCase& c : points)
        EXPECT_EQ(box.Contains(c.p), c.inside) << ::testing::PrintToString(c.p);

    struct BoxCase
    {
        AxisAlignedBox other;
        bool intersects, contains;
    };
    // Each case is checked from both sides so the test proves Intersects is symmetric. A larger
    // box around this one intersects it but is not contained. An empty box neither intersects nor
    // is contained.
    const BoxCase boxes[] = {
        {AxisAlignedBox({0.5f, 0.5f, 0.5f}, {1, 1, 1}), true, true},
        {AxisAlignedBox({1, 1, 1}, {3, 3, 3}), true, false},
        {AxisAlignedBox({2, 0, 0}, {3, 2, 2}), true, false}, // shares a face
        {AxisAlignedBox({2.5f, 0, 0}, {3, 2, 2}), false, false},
        {AxisAlignedBox({0, 0, -3}, {2, 2, -1}), false, false},
        {AxisAlignedBox({-1, -1, -1}, {3, 3, 3}), true, false},
        {AxisAlignedBox(), false, false},
    };
    for (const BoxCase& c : boxes)
    {
        EXPECT_EQ(box.Intersects(c.other), c.intersects) << ::testing::PrintToString(c.other.Min);
        EXPECT_EQ(c.other.Intersects(box), c.intersects) << ::testing::PrintToString(c.other.Min);
        EXPECT_EQ(box.Contains(c.other), c.contains) << ::testing::PrintToString(c.other.Min);
    }
}

TEST(AxisAlignedBox, TransformGivesTheTightBoxOfTheMovedCorners)
{
    const AxisAlignedBox box({0, 0, 0}, {2, 1, 3});
    // A quarter turn about z maps (x, y) to (-y, x). So x in [0, 2] and y in [0, 1] become x in
    // [-1, 0] and y in [0, 2], while z stays in [0, 3].
    EXPECT_TRUE(Near(box.Transformed(Matrix::MakeRotationZ(90)).Min, Vector3(-1, 0, 0)));
    EXPECT_TRUE(Near(box.Transformed(Matrix::MakeRotationZ(90)).Max, Vector3(0, 2, 3)));

    // Against brute force over the eight corners for a general affine matrix.
    const Matrix m = Matrix::Compose({5, -3, 1}, {30, 40, 50}, {2, -1, 0.5f});
    AxisAlignedBox expected;
    // GetCorner is called with indices 0 to 7, one per corner.
    for (int i = 0; i < 8; ++i)
        expected.AddPoint(m.TransformPoint(box.GetCorner(i)));
    AxisAlignedBox transformed = box;
    transformed.Transform(m);
    EXPECT_TRUE(Near(transformed.Min, expected.Min, 1e-4f));
    EXPECT_TRUE(Near(transformed.Max, expected.Max, 1e-4f));

    // An empty box stays empty instead of turning into a huge one.
    EXPECT_TRUE(AxisAlignedBox().Transformed(m).IsEmpty());
}
