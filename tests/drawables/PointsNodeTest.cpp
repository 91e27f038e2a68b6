/*
 * Checks CPointsNode, which keeps control points and, depending on its visualizer mode, measures
 * them as a polyline, resamples them into an open or closed smoothed curve, or indexes them as
 * triangles. Each test builds a node with MakePath, adds it to the fixture's scene, and reads what
 * the node derived on being added: m_Length, m_InterpolatedPoints or GetConvexIndices. Changes
 * made after Add are picked up through OnPropertyPostChange, which the last test calls by hand.
 */
#include "DrawablesTestSupport.h"

#include "drawables/PointsNode.h"

#include <cmath>

namespace
{
using PointsNodeTest = DrawablesFixture;

// Mode and points are set before the caller's Add, so the node derives its samples and length from
// them when it is added.
CPointsNode* MakePath(EPointsVisualizer mode, const std::vector<Vector3>& points, const Vector3& at = Vector3())
{
    CPointsNode* path = MakeNodeAt<CPointsNode>("Path", at);
    path->m_Visualizer = mode;
    path->m_Points = points;
    return path;
}

TEST_F(PointsNodeTest, LinesAndCurvesMeasureTheirLength)
{
    const std::vector<Vector3> square = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}};
    struct Case
    {
        EPointsVisualizer mode;
        float low, high;
    };
    // The polyline is 7 long; the smoothed curve through the same points bends inside the corner
    // (a little shorter); closing it adds the way back (about 5 more).
    for (const Case& c : {Case{EPV_Lines, 7.0f, 7.0f}, Case{EPV_Points, 7.0f, 7.0f},
                          Case{EPV_CatmullRom, 6.5f, 7.2f}, Case{EPV_ClosedCatmullRom, 11.5f, 13.0f}})
    {
        CPointsNode* path = MakePath(c.mode, square);
        Add(path);
        // The 1e-4 slack only absorbs float rounding, so for Lines and Points the sum 4 + 3 must
        // come out at 7.
        EXPECT_GE(path->m_Length, c.low - 1e-4f) << int(c.mode);
        EXPECT_LE(path->m_Length, c.high + 1e-4f) << int(c.mode);
        // Destroy followed by Tick(0.0f) lets the fixture remove this path before the next case
        // adds a new one.
        path->Destroy();
        Tick(0.0f);
    }
}

TEST_F(PointsNodeTest, CurveSamplesAreEvenlySpacedAndEndOnTheControlPoints)
{
    CPointsNode* path = MakePath(EPV_CatmullRom, {{0, 0, 0}, {2, 2, 0}, {4, 0, 0}, {6, 2, 0}});
    Add(path);
    const std::vector<Vector3>& samples = path->m_InterpolatedPoints;
    ASSERT_GT(samples.size(), 10u);
    EXPECT_EQ(path->GetNumPoints(), samples.size());
    EXPECT_EQ(samples.front(), Vector3(0, 0, 0));
    EXPECT_EQ(samples.back(), Vector3(6, 2, 0));
    // The last gap is not checked, because the final sample sits on the end point and may lie
    // closer than SampleStep to its neighbour.
    for (size_t i = 1; i + 1 < samples.size(); ++i)
        EXPECT_NEAR(samples[i].Distance(samples[i - 1]), CPointsNode::SampleStep, 0.03f) << i;
    // The curve passes through the inner control points.
    float nearest = 1e9f;
    for (const Vector3& s : samples)
        nearest = std::min(nearest, s.Distance(Vector3(2, 2, 0)));
    // A sample within one step of (2, 2, 0) shows the curve passes through the control point
    // rather than only near it.
    EXPECT_LT(nearest, CPointsNode::SampleStep);
}

TEST_F(PointsNodeTest, WorldControlPointAddsThePositionButNotTheRotation)
{
    CPointsNode* path = MakePath(EPV_Lines, {{1, 0, 0}, {0, 2, 0}}, Vector3(5, 0, 0));
    // If the rotation of 90 and the scale of 2 were applied, (1, 0, 0) would land elsewhere; the
    // expected (6, 0, 0) is the local point plus the position (5, 0, 0) alone.
    path->GetTransform()->SetRotation(Vector3(0, 0, 90));
    path->GetTransform()->SetScale(2.0f);
    Add(path);
    Tick(0.0f);
    EXPECT_EQ(path->GetWorldControlPoint(0), Vector3(6, 0, 0));
    EXPECT_EQ(path->GetWorldControlPoint(1), Vector3(5, 2, 0));
    m_Log.Clear();
    EXPECT_EQ(path->GetLocalControlPoint(7), Vector3()) << "out of range: logged, a usable point";
    EXPECT_TRUE(m_Log.Contains("point 7 of 2"));
}

TEST_F(PointsNodeTest, ConvexModeIndexesThePoints)
{
    CPointsNode* path = MakePath(EPV_Convex, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    Add(path);
    const std::vector<uint16_t>& indices = path->GetConvexIndices();
    // Four corners give two triangles, so six indices, each below the point count of 4.
    ASSERT_EQ(indices.size(), 6u);
    for (uint16_t index : indices)
        EXPECT_LT(index, 4u);
}

TEST_F(PointsNodeTest, HugeCurvesAreCutShort)
{
    // Points ten million units apart would need far more samples than MaxSamples, so the count is
    // capped and the cut is logged.
    CPointsNode* path = MakePath(EPV_CatmullRom, {{0, 0, 0}, {1.0e7f, 0, 0}, {2.0e7f, 1.0e7f, 0}});
    Add(path);
    EXPECT_LE(path->m_InterpolatedPoints.size(), CPointsNode::MaxSamples);
    EXPECT_TRUE(m_Log.Contains("cut short"));
}

TEST_F(PointsNodeTest, EditedPropertiesResample)
{
    CPointsNode* path = MakePath(EPV_CatmullRom, {{0, 0, 0}, {1, 0, 0}});
    Add(path);
    const size_t before = path->m_InterpolatedPoints.size();
    path->m_Points.push_back(Vector3(3, 0, 0));
    // Pushing onto m_Points alone is not checked for a resample; the property notification is what
    // rebuilds the samples here.
    path->OnPropertyPostChange(path->GetClass()->FindProperty(CName("Points")));
    EXPECT_GT(path->m_InterpolatedPoints.size(), before);
    EXPECT_EQ(path->m_InterpolatedPoints.back(), Vector3(3, 0, 0));
    // The points are collinear, so the curve stays on the line and its length is the 3 units from
    // (0, 0, 0) to (3, 0, 0).
    EXPECT_NEAR(path->m_Length, 3.0f, 0.05f);
}
} // namespace
