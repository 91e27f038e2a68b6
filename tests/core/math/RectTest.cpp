/*
 * Checks the float and integer rectangle types. Contains treats a rectangle as half-open: it takes
 * points on the minimum x and y edges but not on the far ones, and a zero or negative width holds
 * nothing. Intersect counts only overlap with positive area. It writes either the overlap or a
 * default rectangle into its out parameter.
 */
#include "core/math/Rect.h"

#include <gtest/gtest.h>

TEST(FRect, ContainsIncludesTheNearEdgesOnly)
{
    // Covers x from 10 up to but not including 40 and y from 20 up to but not including 60, so
    // (39.99, 59.99) is inside and (40, 30) is not.
    const FRect r(10, 20, 30, 40);
    struct Case
    {
        float x, y;
        bool inside;
    };
    const Case cases[] = {
        {10, 20, true}, {25, 40, true}, {39.99f, 59.99f, true},
        {40, 30, false}, {20, 60, false}, {9.99f, 30, false}, {20, 19.99f, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(r.Contains(c.x, c.y), c.inside) << c.x << ", " << c.y;
        EXPECT_EQ(r.Contains(Vector2(c.x, c.y)), c.inside) << c.x << ", " << c.y;
    }
    // A zero width holds no point. A negative width holds none either, even one inside the span
    // that width would reach to the left.
    EXPECT_FALSE(FRect(0, 0, 0, 5).Contains(0, 1));
    EXPECT_FALSE(FRect(0, 0, -5, 5).Contains(-1, 1));
}

TEST(FRect, IntersectGivesTheOverlap)
{
    const FRect r(0, 0, 10, 10);
    struct Case
    {
        FRect other;
        bool overlaps;
        FRect expected;
    };
    const Case cases[] = {
        {{5, 5, 10, 10}, true, {5, 5, 5, 5}},
        {{2, 3, 4, 5}, true, {2, 3, 4, 5}},     // inside
        {{-5, -5, 30, 30}, true, {0, 0, 10, 10}}, // around
        {{10, 0, 5, 5}, false, {}},             // shares the right edge
        {{0, -5, 10, 5}, false, {}},            // shares the top edge
        {{20, 20, 1, 1}, false, {}},
        {{5, 5, 0, 3}, false, {}},              // empty
    };
    for (const Case& c : cases)
    {
        // Starts as a non-default rectangle so the no-overlap cases show that Intersect resets the
        // result to the default rather than leaving it untouched.
        FRect result(1, 1, 1, 1);
        EXPECT_EQ(r.Intersect(c.other, result), c.overlaps) << c.other.x << ", " << c.other.y;
        EXPECT_EQ(result, c.expected) << c.other.x << ", " << c.other.y;
        // Asked from the other rectangle's side, the overlap answer must match, so edge-sharing
        // counts as no overlap in both argument orders.
        EXPECT_EQ(c.other.Intersects(r), c.overlaps) << c.other.x << ", " << c.other.y;
    }
}

TEST(IRect, ContainsAndIntersectOnPixels)
{
    // Four columns 0 to 3 and three rows 0 to 2. Column 4 and row 3 lie one past the end.
    const IRect r(0, 0, 4, 3);
    EXPECT_TRUE(r.Contains(0, 0));
    EXPECT_TRUE(r.Contains(3, 2));
    EXPECT_FALSE(r.Contains(4, 2)); // one past the last column
    EXPECT_FALSE(r.Contains(3, 3));
    EXPECT_FALSE(r.Contains(-1, 0));

    struct Case
    {
        IRect other;
        bool overlaps;
        IRect expected;
    };
    // (2, 1, 10, 10) clips to the 2 by 2 block from (2, 1) up to (4, 3), and (-1, -1, 2, 2) keeps
    // only the single pixel at the origin.
    const Case cases[] = {
        {{2, 1, 10, 10}, true, {2, 1, 2, 2}},
        {{-1, -1, 2, 2}, true, {0, 0, 1, 1}},
        {{4, 0, 2, 2}, false, {}},
        {{0, 3, 2, 2}, false, {}},
        {{1, 1, 0, 0}, false, {}},
    };
    for (const Case& c : cases)
    {
        IRect result;
        EXPECT_EQ(r.Intersect(c.other, result), c.overlaps) << c.other.x << ", " << c.other.y;
        EXPECT_EQ(result, c.expected) << c.other.x << ", " << c.other.y;
    }
}
