/*
 * Tests frustum planes taken from projection matrices, or from projection times view, along with
 * the far corners, bounding box, box and point culling, line clipping and moving a frustum by a
 * matrix. The expected planes keep n·p + distance ≥ 0 for points inside. For example, the ortho
 * left plane at x = -2 has normal +x and distance 2. PlaneNear compares planes with a tolerance
 * that grows with the distance, and the two helpers build the shared ortho and perspective
 * frustums.
 */
#include "core/math/ViewFrustum.h"
#include "tests/core/math/MathTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// 1/√2, the size of each non-zero normal component of a 45-degree side plane.
constexpr float InvSqrt2 = 0.70710678f;

// The distance is compared relative to its size: far planes come from a difference of nearly equal
// matrix elements and carry a few ulps of cancellation.
::testing::AssertionResult PlaneNear(const Plane& actual, const Plane& expected, float epsilon = 1e-4f)
{
    // For a far plane at distance 100 the allowed error becomes 1e-4 × 100 = 0.01. Distances below
    // 1 keep the plain 1e-4.
    const float distanceTolerance = epsilon * std::max(1.0f, std::fabs(expected.distance));
    if (actual.normal.Equals(expected.normal, epsilon) &&
        std::fabs(actual.distance - expected.distance) <= distanceTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "plane " << ::testing::PrintToString(actual.normal) << ", "
                                         << actual.distance << " expected " << ::testing::PrintToString(expected.normal)
                                         << ", " << expected.distance;
}

// 90 degrees each way, near 1, far 100: the side planes are the 45-degree planes x = +-z, y = +-z.
ViewFrustum PerspectiveFrustum()
{
    return ViewFrustum(Matrix::MakePerspective(90, 1, 1, 100));
}

// The visible volume is x in [-2, 6], y in [-1, 3], z in [-11, -1].
ViewFrustum OrthoFrustum()
{
    return ViewFrustum(Matrix::MakeOrtho(-2, 6, -1, 3, 1, 11));
}
} // namespace

TEST(ViewFrustum, DefaultHasFlatPlanesAndAnEmptyBox)
{
    const ViewFrustum f;
    EXPECT_EQ(f.getApex(), ZeroVector);
    // FP_Count ends the plane enumeration, so the loop visits every plane.
    for (int i = 0; i < ViewFrustum::FP_Count; ++i)
        EXPECT_TRUE(PlaneNear(f.getPlane(ViewFrustum::EFrustumPlane(i)), Plane({0, 1, 0}, 0)));
    EXPECT_TRUE(f.getBoundingBox().IsEmpty());
    EXPECT_TRUE(f.getMatrix().IsIdentity());
    EXPECT_TRUE(f.getTransform().IsIdentity());
}

TEST(ViewFrustum, PlanesFromAnOrthographicMatrix)
{
    const ViewFrustum f = OrthoFrustum();
    struct Case
    {
        ViewFrustum::EFrustumPlane which;
        Plane expected;
    };
    // Each distance is the boundary's coordinate along the inward normal, negated. Left at x = -2
    // with normal +x gives 2. Right at x = 6 with normal -x gives 6. Near at z = -1 with normal -z
    // gives -1.
    const Case cases[] = {
        {ViewFrustum::FP_Far, {{0, 0, 1}, 11}},   {ViewFrustum::FP_Near, {{0, 0, -1}, -1}},
        {ViewFrustum::FP_Left, {{1, 0, 0}, 2}},   {ViewFrustum::FP_Right, {{-1, 0, 0}, 6}},
        {ViewFrustum::FP_Bottom, {{0, 1, 0}, 1}}, {ViewFrustum::FP_Top, {{0, -1, 0}, 3}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(PlaneNear(f.getPlane(c.which), c.expected)) << "plane " << c.which;

    // The 2D passes flip y: their "bottom" plane is the screen's lower edge at y = 768.
    const ViewFrustum screen(Matrix::MakeOrtho(0, 1024, 768, 0, -10, 10));
    // With bottom 768 and top 0, the bottom plane faces -y, so points past y = 768 are culled, and
    // the top plane faces +y from y = 0.
    EXPECT_TRUE(PlaneNear(screen.getPlane(ViewFrustum::FP_Bottom), Plane({0, -1, 0}, 768)));
    EXPECT_TRUE(PlaneNear(screen.getPlane(ViewFrustum::FP_Top), Plane({0, 1, 0}, 0)));
}

TEST(ViewFrustum, PlanesFromAPerspectiveMatrixAreNormalised)
{
    const ViewFrustum f = PerspectiveFrustum();
    struct Case
    {
        ViewFrustum::EFrustumPlane which;
        Plane expected;
    };
    // The side planes pass through the eye, so their distance is 0. Their normals are (±1, 0, -1)
    // or (0, ±1, -1) scaled to unit length.
    const Case cases[] = {
        {ViewFrustum::FP_Far, {{0, 0, 1}, 100}},
        {ViewFrustum::FP_Near, {{0, 0, -1}, -1}},
        {ViewFrustum::FP_Left, {{InvSqrt2, 0, -InvSqrt2}, 0}},
        {ViewFrustum::FP_Right, {{-InvSqrt2, 0, -InvSqrt2}, 0}},
        {ViewFrustum::FP_Bottom, {{0, InvSqrt2, -InvSqrt2}, 0}},
        {ViewFrustum::FP_Top, {{0, -InvSqrt2, -InvSqrt2}, 0}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(PlaneNear(f.getPlane(c.which), c.expected)) << "plane " << c.which;
}

TEST(ViewFrustum, FarCornersAndBoundingBox)
{
    const ViewFrustum f = PerspectiveFrustum();
    // At the far plane z = -100, a 45-degree half-angle reaches tan 45° × 100 = 100 units to each
    // side. The 1e-2 tolerance allows for rounding in those far values.
    EXPECT_TRUE(Near(f.getFarLeftUp(), Vector3(-100, 100, -100), 1e-2f));
    EXPECT_TRUE(Near(f.getFarLeftDown(), Vector3(-100, -100, -100), 1e-2f));
    EXPECT_TRUE(Near(f.getFarRightUp(), Vector3(100, 100, -100), 1e-2f));
    EXPECT_TRUE(Near(f.getFarRightDown(), Vector3(100, -100, -100), 1e-2f));
    // The apex (the eye at the origin) and the far corners.
    EXPECT_TRUE(Near(f.getBoundingBox().Min, Vector3(-100, -100, -100), 1e-2f));
    EXPECT_TRUE(Near(f.getBoundingBox().Max, Vector3(100, 100, 0), 1e-2f));

    ViewFrustum moved = f;
    moved.setApex({0, 0, 5});
    // The box's maximum z follows the apex to 5, while its x and y stay at the far corners' 100.
    EXPECT_TRUE(Near(moved.getBoundingBox().Max, Vector3(100, 100, 5), 1e-2f));
}

TEST(ViewFrustum, BoxesBehindAnyPlaneAreInvisible)
{
    const ViewFrustum f = OrthoFrustum();
    struct Case
    {
        const char* name;
        AxisAlignedBox box;
        bool visible;
    };
    // A box is culled when it lies wholly behind one plane. A box that straddles a plane or a
    // corner stays visible. A box whose minimum x rests exactly on the right plane at x = 6 is
    // still culled.
    const Case cases[] = {
        {"inside", {{0, 0, -5}, {1, 1, -4}}, true},
        {"around everything", {{-50, -50, -50}, {50, 50, 50}}, true},
        {"beyond left", {{-5, 0, -5}, {-2.5f, 1, -4}}, false},
        {"beyond right", {{6.5f, 0, -5}, {9, 1, -4}}, false},
        {"below", {{0, -4, -5}, {1, -1.5f, -4}}, false},
        {"above", {{0, 3.5f, -5}, {1, 5, -4}}, false},
        {"before near", {{0, 0, 0}, {1, 1, 3}}, false},
        {"beyond far", {{0, 0, -30}, {1, 1, -12}}, false},
        {"touching right from outside", {{6, 0, -5}, {9, 1, -4}}, false},
        {"straddling left", {{-3, 0, -5}, {-1, 1, -4}}, true},
        {"straddling right", {{5.9f, 0, -5}, {9, 1, -4}}, true},
        {"straddling near", {{0, 0, -2}, {1, 1, 2}}, true},
        {"straddling far", {{0, 0, -20}, {1, 1, -10}}, true},
        {"straddling a corner", {{-3, -3, -5}, {-1, -0.5f, -4}}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.IsAABBVisible(c.box), c.visible) << c.name;
}

TEST(ViewFrustum, PerspectiveCulling)
{
    const ViewFrustum f = PerspectiveFrustum();
    struct Case
    {
        const char* name;
        AxisAlignedBox box;
        bool visible;
    };
    // At z = -10 the left plane is x = -10, so a box ending at x = -12 is out and one reaching x =
    // -5 is in. At the same depth the top plane is y = 10, below the box at y = 12.
    const Case cases[] = {
        {"ahead", {{-1, -1, -11}, {1, 1, -9}}, true},
        {"behind the eye", {{-1, -1, 0.5f}, {1, 1, 2}}, false},
        {"outside the left side", {{-20, -1, -11}, {-12, 1, -10}}, false},
        {"across the left side", {{-20, -1, -11}, {-5, 1, -10}}, true},
        {"outside the top", {{-1, 12, -11}, {1, 13, -10}}, false},
        {"past the far plane", {{-1, -1, -200}, {1, 1, -150}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.IsAABBVisible(c.box), c.visible) << c.name;

    // A point is visible exactly when the box made of that point is.
    for (const Vector3& p : {Vector3(0, 0, -50), Vector3(0, 0, -0.5f), Vector3(60, 0, -50), Vector3(0, -10, -11)})
        EXPECT_EQ(f.IsPointVisible(p), f.IsAABBVisible(AxisAlignedBox(p, p))) << ::testing::PrintToString(p);
}

TEST(ViewFrustum, FrustumOfAViewMatrixIsInWorldSpace)
{
    // The eye at z = 10 looks toward the origin down -z, so world z is 10 minus the depth: near
    // lands at 9 and far at -90.
    const Matrix view = Matrix::MakeLookAt({0, 0, 10}, {0, 0, 0}, {0, 1, 0});
    const ViewFrustum f(Matrix::MakePerspective(90, 1, 1, 100) * view);
    EXPECT_TRUE(f.IsPointVisible({0, 0, 0}));
    EXPECT_TRUE(f.IsPointVisible({0, 0, 8.5f}));
    EXPECT_FALSE(f.IsPointVisible({0, 0, 9.5f}));  // between the eye and the near plane
    EXPECT_FALSE(f.IsPointVisible({0, 0, -95}));   // past the far plane
    // With normal -z and distance 9, -z + 9 ≥ 0 keeps world z ≤ 9.
    EXPECT_TRUE(PlaneNear(f.getPlane(ViewFrustum::FP_Near), Plane({0, 0, -1}, 9)));
}

TEST(ViewFrustum, ClipLineMovesEndsOntoThePlanesTheyLieBehind)
{
    const ViewFrustum f = PerspectiveFrustum();
    struct Case
    {
        const char* name;
        Line line;
        bool moved;
        Line expected;
    };
    // An end outside a plane is pulled onto that plane along the line, and the ends keep their
    // order. From z = 5 to z = -200 they land at the near plane's -1 and the far plane's -100. A
    // line at depth 10 from x = -50 stops at the left plane, x = -10.
    const Case cases[] = {
        {"through near and far", {{0, 0, 5}, {0, 0, -200}}, true, {{0, 0, -1}, {0, 0, -100}}},
        {"reversed", {{0, 0, -200}, {0, 0, 5}}, true, {{0, 0, -100}, {0, 0, -1}}},
        {"out through the left side", {{-50, 0, -10}, {0, 0, -10}}, true, {{-10, 0, -10}, {0, 0, -10}}},
        {"out through the top", {{0, 0, -10}, {0, 30, -10}}, true, {{0, 0, -10}, {0, 10, -10}}},
        {"inside", {{-1, 0, -5}, {1, 2, -20}}, false, {{-1, 0, -5}, {1, 2, -20}}},
    };
    for (const Case& c : cases)
    {
        Line line = c.line;
        EXPECT_EQ(f.clipLine(line), c.moved) << c.name;
        EXPECT_TRUE(Near(line.start, c.expected.start, 1e-3f)) << c.name;
        EXPECT_TRUE(Near(line.end, c.expected.end, 1e-3f)) << c.name;
    }
}

TEST(ViewFrustum, TransformMatchesExtractingFromTheMovedMatrix)
{
    // Moving the frustum by M must give the planes of projection * M^-1, including under scale and
    // mirroring, where the normals need the inverse transpose and a sign fix.
    const Matrix projection = Matrix::MakePerspective(60, 1.5f, 0.5f, 50);
    // The last case mirrors x, which flips handedness.
    const Matrix moves[] = {
        Matrix::MakeTranslation({-10, 0, 0}),
        Matrix::Compose({1, 2, 3}, {20, -30, 45}, {1, 1, 1}),
        Matrix::Compose({0, 5, 0}, {0, 0, 30}, {2, 0.5f, 1}),
        Matrix::MakeScale({-1, 1, 1}),
    };
    for (const Matrix& m : moves)
    {
        Matrix inverse;
        // The expected frustum is built from M^-1, so a matrix without an inverse ends the test
        // here.
        ASSERT_TRUE(m.GetInverse(inverse));
        ViewFrustum moved(projection);
        moved.transform(m);
        // Extracting planes from projection × M^-1 gives the reference that the moved frustum must
        // match plane by plane.
        const ViewFrustum expected(projection * inverse);
        for (int i = 0; i < ViewFrustum::FP_Count; ++i)
        {
            const auto which = ViewFrustum::EFrustumPlane(i);
            EXPECT_TRUE(PlaneNear(moved.getPlane(which), expected.getPlane(which))) << "plane " << i;
        }
        // The apex moves like a point, landing where m sends the origin.
        EXPECT_TRUE(Near(moved.getApex(), m.TransformPoint(ZeroVector), 1e-4f));
        EXPECT_TRUE(Near(moved.getFarLeftUp(), expected.getFarLeftUp(), 1e-2f));
        EXPECT_TRUE(Near(moved.getTransform(), m));
    }
}

TEST(ViewFrustum, TransformMovesWhatIsVisible)
{
    ViewFrustum f = PerspectiveFrustum();
    const AxisAlignedBox leftOfView({-20, -1, -11}, {-15, 1, -10});
    EXPECT_FALSE(f.IsAABBVisible(leftOfView));

    // After shifting by -10 in x, the left side at depth 10 reaches x = -20 and takes in the box
    // at x = -20 to -15. The right side now sits at x = 0, so the box at x = 5 to 6 lies outside.
    f.transform(Matrix::MakeTranslation({-10, 0, 0}));
    EXPECT_TRUE(f.IsAABBVisible(leftOfView));
    EXPECT_FALSE(f.IsAABBVisible(AxisAlignedBox({5, -1, -11}, {6, 1, -10})));
    // The box shifts by the same -10: x runs from -110 to 90, and y and z are unchanged.
    EXPECT_TRUE(Near(f.getBoundingBox().Min, Vector3(-110, -100, -100), 1e-2f));
    EXPECT_TRUE(Near(f.getBoundingBox().Max, Vector3(90, 100, 0), 1e-2f));
}
