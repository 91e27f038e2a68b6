/*
 * Tests the polygon triangulator. Area gives a signed area whose sign tells the winding,
 * InsideTriangle is the point test that includes edges and corners, and Process appends a
 * contour's triangles to a result vector. ExpectValidTriangulation is the shared check for every
 * successful run: n - 2 positive-area triangles built from the contour's own points, each centroid
 * inside the polygon, summing to its area. Concave shapes run in both windings through Reversed.
 * Failing input must leave the result vector exactly as it was.
 */
#include "core/math/Triangulate.h"
#include "tests/core/math/MathTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using Contour = std::vector<Vector2>;

// Half the 2D cross product of two edges from a. It is positive when a, b, c turn
// counter-clockwise: (0,0), (1,0), (0,1) gives 0.5.
float TriangleArea(const Vector2& a, const Vector2& b, const Vector2& c)
{
    return 0.5f * (b - a).Cross(c - a);
}

// Even-odd ray casting: true when p is strictly inside the polygon.
bool InsidePolygon(const Contour& polygon, const Vector2& p)
{
    bool inside = false;
    // j trails i around the ring and starts at the last point, so the closing edge from the last
    // point back to the first is also tested. Starting at size() - 1 needs a non-empty polygon.
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
    {
        const Vector2& a = polygon[i];
        const Vector2& b = polygon[j];
        // An edge counts only if it straddles the horizontal line through p, with one end above
        // and one not, which also keeps b.y - a.y from being zero. Then p must lie left of where
        // the edge crosses that line.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// What every successful triangulation must satisfy: n - 2 counter-clockwise triangles made of
// the polygon's own points, lying inside it and covering exactly its area.
void ExpectValidTriangulation(const Contour& polygon, const Contour& triangles)
{
    // ASSERT ends the helper here so that a wrong count cannot make the loop read triangles[i + 2]
    // past the end.
    ASSERT_EQ(triangles.size(), (polygon.size() - 2) * 3);
    float total = 0.0f;
    for (size_t i = 0; i < triangles.size(); i += 3)
    {
        const float area = TriangleArea(triangles[i], triangles[i + 1], triangles[i + 2]);
        // A zero or negative area means a degenerate or clockwise triangle, which fails whatever
        // the input winding.
        EXPECT_GT(area, 0.0f) << "triangle " << i / 3;
        total += area;
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NE(std::find(polygon.begin(), polygon.end(), triangles[i + k]), polygon.end());
        const Vector2 centroid = (triangles[i] + triangles[i + 1] + triangles[i + 2]) / 3.0f;
        // A centroid test catches a triangle that bridges a concave notch: all its corners are
        // polygon points, but its interior is outside.
        EXPECT_TRUE(InsidePolygon(polygon, centroid)) << "triangle " << i / 3 << " lies outside";
    }
    // Area is signed, so the absolute value is compared, which lets clockwise inputs pass the same
    // check.
    EXPECT_NEAR(total, std::fabs(Triangulate::Area(polygon)), 1e-4f);
}

// Takes the contour by value and reverses that copy, flipping the winding without touching the
// caller's contour.
Contour Reversed(Contour c)
{
    std::reverse(c.begin(), c.end());
    return c;
}
} // namespace

TEST(Triangulate, AreaIsPositiveForCounterClockwiseContours)
{
    const Contour square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    EXPECT_FLOAT_EQ(Triangulate::Area(square), 4.0f);
    EXPECT_FLOAT_EQ(Triangulate::Area(Reversed(square)), -4.0f);
    // Collinear points enclose nothing, and an empty contour has no edges to sum.
    EXPECT_FLOAT_EQ(Triangulate::Area({{0, 0}, {1, 0}, {2, 0}}), 0.0f);
    EXPECT_FLOAT_EQ(Triangulate::Area({}), 0.0f);
}

TEST(Triangulate, InsideTriangleCountsEdgesAndCorners)
{
    struct Case
    {
        Vector2 p;
        bool inside;
    };
    // Triangle (0, 0), (4, 0), (0, 4), counter-clockwise.
    const Case cases[] = {
        {{1, 1}, true}, {{2, 0}, true}, {{2, 2}, true}, {{0, 0}, true}, {{0, 4}, true},
        {{3, 3}, false}, {{-0.1f, 1}, false}, {{1, -0.1f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Triangulate::InsideTriangle(0, 0, 4, 0, 0, 4, c.p.x, c.p.y), c.inside)
            << ::testing::PrintToString(c.p);
}

TEST(Triangulate, TriangleGivesItself)
{
    const Contour triangle{{0, 0}, {1, 0}, {0, 1}};
    Contour result;
    ASSERT_TRUE(Triangulate::Process(triangle, result));
    ASSERT_EQ(result.size(), 3u);
    ExpectValidTriangulation(triangle, result);
}

TEST(Triangulate, ClockwiseSquareGivesTwoCounterClockwiseTriangles)
{
    // (0,0), (0,1), (1,1), (1,0) runs clockwise, yet ExpectValidTriangulation still demands
    // counter-clockwise triangles with positive area.
    const Contour clockwise{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    ASSERT_LT(Triangulate::Area(clockwise), 0.0f);
    Contour result;
    ASSERT_TRUE(Triangulate::Process(clockwise, result));
    EXPECT_EQ(result.size(), 6u);
    ExpectValidTriangulation(clockwise, result);
}

TEST(Triangulate, ConcavePolygonsInEitherWinding)
{
    struct Case
    {
        const char* name;
        Contour polygon;
    };
    // In the last shape four points lie on the bottom edge, where any triangle made only of those
    // points would have zero area.
    const Case cases[] = {
        {"L shape", {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}},
        {"arrow head", {{0, 0}, {4, 2}, {0, 4}, {1, 2}}},
        {"comb", {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}},
        {"star", {{0, 3}, {1, 1}, {3, 1}, {1.5f, -0.5f}, {2, -3}, {0, -1.5f}, {-2, -3}, {-1.5f, -0.5f}, {-3, 1}, {-1, 1}}},
        {"collinear run on an edge", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 2}, {0, 2}}},
    };
    for (const Case& c : cases)
    {
        // Each shape also runs reversed, so both windings face the same checks.
        for (const Contour& polygon : {c.polygon, Reversed(c.polygon)})
        {
            SCOPED_TRACE(c.name);
            Contour result;
            ASSERT_TRUE(Triangulate::Process(polygon, result));
            ExpectValidTriangulation(polygon, result);
        }
    }
}

TEST(Triangulate, DegenerateInputFailsAndAddsNothing)
{
    const Contour before{{9, 9}, {8, 8}, {7, 9}};
    const Contour cases[] = {
        {},
        {{0, 0}},
        {{0, 0}, {1, 1}},
        {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, // all on one line
        {{0, 0}, {1, 0}, {2, 0}},
        // Self-intersecting: these fail only after some ears were already cut.
        {{0, 0}, {2, 2}, {2, 0}, {0, 2}},
        {{0, 0}, {3, 0}, {3, 3}, {1, -1}, {0, 3}},
    };
    for (const Contour& contour : cases)
    {
        // Seeded with an earlier triangle, so the equality check proves two things: a failed call
        // does not clear the vector, and it does not leave behind any triangles it appended.
        Contour result = before;
        EXPECT_FALSE(Triangulate::Process(contour, result)) << contour.size() << " points";
        EXPECT_EQ(result, before);
    }
}

TEST(Triangulate, AppendsToExistingResults)
{
    // The three existing points must stay first, and the unit square adds two triangles, six
    // points, for nine in all.
    Contour result{{5, 5}, {6, 5}, {5, 6}};
    ASSERT_TRUE(Triangulate::Process({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, result));
    ASSERT_EQ(result.size(), 9u);
    EXPECT_EQ(result[0], Vector2(5, 5));
}
