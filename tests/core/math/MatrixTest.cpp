#include "core/math/MathUtils.h"
#include "core/math/Matrix.h"
#include "tests/core/math/MathTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// A spread of invertible matrices: rigid, scaled, sheared, mirrored and projective.
std::vector<Matrix> InvertibleMatrices()
{
    Matrix shear;
    shear.At(0, 1) = 0.5f;
    shear.At(2, 0) = -0.25f;
    shear.SetTranslation({3, -1, 2});
    return {
        Matrix::Compose({1, 2, 3}, {30, 45, 60}, {1, 1, 1}),
        Matrix::Compose({-5, 0, 7}, {10, -20, 170}, {2, 0.5f, 3}),
        Matrix::MakeScale({-1, 1, 1}),
        shear,
        Matrix::MakeLookAt({4, 5, 6}, {0, 0, 0}, {0, 1, 0}),
        Matrix::MakeOrtho(0, 1024, 768, 0, -10, 10),
        Matrix::MakePerspective(60, 4.0f / 3.0f, 1, 100),
        // No zero element: every cofactor term counts.
        Matrix(4, 1, 0.3f, 1, 1, 5, 1, 0.2f, 2, 1, 6, 1, 0.5f, 2, 1, 7),
    };
}

// Euler angles read back from a world matrix in the row-vector reading (element RC = m[R * 4 + C]),
// the way transforms report their world rotation.
Vector3 ReadBackEulerDegrees(const Matrix& m)
{
    auto e = [&m](int r, int c) { return m[r * 4 + c]; };
    const float a = std::asin(e(0, 2));
    const float c = std::cos(-a);
    return {MathUtils::RadToDeg(std::atan2(e(1, 2) / c, e(2, 2) / c)), MathUtils::RadToDeg(-a),
            MathUtils::RadToDeg(std::atan2(e(0, 1) / c, e(0, 0) / c))};
}
} // namespace

TEST(Matrix, ConstructionModesAndIdentity)
{
    EXPECT_TRUE(Matrix().IsIdentity());
    EXPECT_TRUE(IdentityMatrix.IsIdentity());
    // Every mode other than 0 and 1 builds the identity.
    for (int mode : {2, 3, -1, 100})
        EXPECT_TRUE(Matrix(mode).IsIdentity()) << "mode " << mode;

    Matrix m = Matrix::MakeTranslation({1, 2, 3});
    EXPECT_FALSE(m.IsIdentity());
    m.SetIdentity();
    EXPECT_EQ(m, IdentityMatrix);
}

TEST(Matrix, MemoryLayoutIsOpenGLColumnMajor)
{
    const Matrix t = Matrix::MakeTranslation({7, 8, 9});
    EXPECT_EQ(t[12], 7.0f);
    EXPECT_EQ(t[13], 8.0f);
    EXPECT_EQ(t[14], 9.0f);
    EXPECT_EQ(t[15], 1.0f);
    Matrix e;
    EXPECT_EQ(&e.At(0, 3), &e.m[12]); // row 0, column 3
    EXPECT_EQ(&e.At(3, 0), &e.m[3]);

    // A quarter turn about z: the first column (m[0..3]) is the image of the x axis.
    const Matrix r = Matrix::MakeRotationZ(90);
    EXPECT_NEAR(r[0], 0.0f, 1e-6f);
    EXPECT_NEAR(r[1], 1.0f, 1e-6f);
    EXPECT_NEAR(r[4], -1.0f, 1e-6f);

    const float raw[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const Matrix fromArray(raw);
    EXPECT_EQ(fromArray.At(2, 1), 7.0f);
    EXPECT_EQ(fromArray.GetTranslation(), Vector3(13, 14, 15));
}

TEST(Matrix, TransformingPointsAndVectors)
{
    const Matrix m = Matrix::Compose({10, 20, 30}, {0, 0, 90}, {2, 2, 2});
    EXPECT_TRUE(Near(m.TransformPoint({1, 0, 0}), Vector3(10, 22, 30)));
    // Directions ignore the translation.
    EXPECT_TRUE(Near(m.TransformVector({1, 0, 0}), Vector3(0, 2, 0)));

    // ProjectPoint divides by w; TransformPoint does not.
    Matrix projective;
    projective[15] = 2.0f;
    EXPECT_EQ(projective.TransformPoint({4, 6, 8}), Vector3(4, 6, 8));
    EXPECT_EQ(projective.ProjectPoint({4, 6, 8}), Vector3(2, 3, 4));
}

TEST(Matrix, ProductAppliesTheRightFactorFirst)
{
    const std::vector<Matrix> ms = InvertibleMatrices();
    const Vector3 p(0.5f, -1.5f, 2.0f);
    for (size_t i = 0; i + 1 < ms.size(); ++i)
    {
        const Matrix& a = ms[i];
        const Matrix& b = ms[i + 1];
        if (a[3] != 0 || a[7] != 0 || a[11] != 0 || b[3] != 0 || b[7] != 0 || b[11] != 0)
            continue; // projective: TransformPoint is affine only
        EXPECT_TRUE(Near((a * b).TransformPoint(p), a.TransformPoint(b.TransformPoint(p)), 1e-4f)) << "pair " << i;
        Matrix c = a;
        c *= b;
        EXPECT_EQ(c, a * b);
    }
}

TEST(Matrix, TranslatePostMultiplies)
{
    const Vector3 t(1, -2, 0.5f);
    for (const Matrix& base : InvertibleMatrices())
    {
        Matrix m = base;
        m.Translate(t.x, t.y, t.z);
        EXPECT_TRUE(Near(m, base * Matrix::MakeTranslation(t), 1e-4f));
    }

    // The translation is taken in the matrix's local frame: after a quarter turn about z, moving
    // along local x moves along world y.
    Matrix turned = Matrix::MakeRotationZ(90);
    turned.Translate(1, 0, 0);
    EXPECT_TRUE(Near(turned.TransformPoint(ZeroVector), Vector3(0, 1, 0)));

    Matrix scaled = Matrix::MakeScale({2, 3, 4});
    scaled.Translate(1, 1, 1);
    EXPECT_EQ(scaled.GetTranslation(), Vector3(2, 3, 4));
}

TEST(Matrix, ScaleAndRotatePostMultiply)
{
    Matrix m = Matrix::MakeTranslation({5, 0, 0});
    m.Scale(2, 3, 4);
    EXPECT_TRUE(Near(m, Matrix::MakeTranslation({5, 0, 0}) * Matrix::MakeScale({2, 3, 4})));
    m.Rotate(90, {0, 0, 1});
    EXPECT_TRUE(Near(m.TransformPoint({1, 0, 0}), Vector3(5, 3, 0)));
}

TEST(Matrix, RotationsTurnCounterClockwiseAboutTheirAxis)
{
    struct Case
    {
        const char* name;
        Matrix rotation;
        Vector3 input, expected;
    };
    const Case cases[] = {
        {"z 90", Matrix::MakeRotationZ(90), {1, 0, 0}, {0, 1, 0}},
        {"x 90", Matrix::MakeRotationX(90), {0, 1, 0}, {0, 0, 1}},
        {"y 90", Matrix::MakeRotationY(90), {0, 0, 1}, {1, 0, 0}},
        {"z -90", Matrix::MakeRotationZ(-90), {1, 0, 0}, {0, -1, 0}},
        {"z 180", Matrix::MakeRotationZ(180), {1, 2, 3}, {-1, -2, 3}},
        {"axis z", Matrix::MakeRotationAxis(90, {0, 0, 5}), {1, 0, 0}, {0, 1, 0}},
        {"axis diagonal", Matrix::MakeRotationAxis(120, {1, 1, 1}), {1, 0, 0}, {0, 1, 0}},
        {"axis zero", Matrix::MakeRotationAxis(45, ZeroVector), {1, 2, 3}, {1, 2, 3}},
        {"euler x", Matrix::MakeRotation({90, 0, 0}), {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(c.rotation.TransformPoint(c.input), c.expected, 1e-5f)) << c.name;
}

TEST(Matrix, ComposeScalesThenRotatesXYZThenTranslates)
{
    struct Case
    {
        Vector3 position, rotation, scale, input, expected;
    };
    const Case cases[] = {
        // Scale before rotation: the x scale stretches along the object's own x axis.
        {{0, 0, 0}, {0, 0, 90}, {2, 1, 1}, {1, 0, 0}, {0, 2, 0}},
        // X acts before Z: y goes to z under X and z stays put under Z.
        {{0, 0, 0}, {90, 0, 90}, {1, 1, 1}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 0}, {90, 0, 90}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}},
        // Y acts before Z: z goes to x under Y, then to y under Z.
        {{0, 0, 0}, {0, 90, 90}, {1, 1, 1}, {0, 0, 1}, {0, 1, 0}},
        // Translation last: not scaled or rotated.
        {{10, 20, 30}, {0, 0, 90}, {3, 3, 3}, {1, 0, 0}, {10, 23, 30}},
    };
    for (const Case& c : cases)
    {
        const Matrix m = Matrix::Compose(c.position, c.rotation, c.scale);
        EXPECT_TRUE(Near(m.TransformPoint(c.input), c.expected, 1e-5f))
            << "rotation " << ::testing::PrintToString(c.rotation) << " input " << ::testing::PrintToString(c.input);
    }
}

TEST(Matrix, EulerAnglesReadBackFromTheComposedMatrix)
{
    // The transform code decomposes world matrices with these formulas; composing and reading back
    // must agree on axis order and signs.
    const Vector3 cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 40, 0}, {0, 0, 50}, {30, 40, 50}, {-20, 70, -135}};
    for (const Vector3& angles : cases)
    {
        const Matrix m = Matrix::Compose({1, 2, 3}, angles, {1, 1, 1});
        EXPECT_TRUE(Near(ReadBackEulerDegrees(m), angles, 1e-3f)) << ::testing::PrintToString(angles);
    }
}

TEST(Matrix, InverseTimesMatrixIsIdentity)
{
    for (const Matrix& m : InvertibleMatrices())
    {
        Matrix inverse;
        ASSERT_TRUE(m.GetInverse(inverse)) << ::testing::PrintToString(m);
        EXPECT_TRUE(Near(inverse * m, IdentityMatrix, 1e-4f)) << ::testing::PrintToString(m);
        EXPECT_TRUE(Near(m * inverse, IdentityMatrix, 1e-4f)) << ::testing::PrintToString(m);
    }
}

TEST(Matrix, AffineInverseMatchesTheGeneralOne)
{
    for (const Matrix& m : InvertibleMatrices())
    {
        if (m[3] != 0 || m[7] != 0 || m[11] != 0 || m[15] != 1)
            continue;
        Matrix general, affine;
        ASSERT_TRUE(m.GetInverse(general));
        ASSERT_TRUE(m.GetAffineInverse(affine));
        EXPECT_TRUE(Near(affine, general, 1e-4f)) << ::testing::PrintToString(m);
    }
}

TEST(Matrix, SingularMatricesHaveNoInverse)
{
    const Matrix flat = Matrix::Compose({1, 2, 3}, {10, 20, 30}, {1, 1, 0});
    Matrix untouched = Matrix::MakeTranslation({4, 4, 4});
    const Matrix before = untouched;
    EXPECT_FALSE(flat.GetInverse(untouched));
    EXPECT_FALSE(flat.GetAffineInverse(untouched));
    EXPECT_EQ(untouched, before);
    EXPECT_NEAR(flat.GetDeterminant(), 0.0f, 1e-6f);

    EXPECT_FLOAT_EQ(Matrix::MakeScale({2, 3, 4}).GetDeterminant(), 24.0f);
    EXPECT_FLOAT_EQ(Matrix::MakeScale({-1, 1, 1}).GetDeterminant(), -1.0f);
    EXPECT_NEAR(Matrix::Compose({5, 6, 7}, {30, 45, 60}, {1, 1, 1}).GetDeterminant(), 1.0f, 1e-5f);
}

TEST(Matrix, TransposeOfARotationIsItsInverse)
{
    const Matrix r = Matrix::MakeRotation({30, 45, 60});
    EXPECT_TRUE(Near(r.GetTransposed() * r, IdentityMatrix, 1e-5f));

    Matrix m = Matrix::MakeTranslation({1, 2, 3});
    m.Transpose();
    EXPECT_EQ(m.At(3, 0), 1.0f);
    EXPECT_EQ(m.At(3, 2), 3.0f);
    EXPECT_EQ(m.GetTranslation(), ZeroVector);
}

TEST(Matrix, OrthoMapsTheBoxCornersToClipSpace)
{
    struct Case
    {
        Matrix projection;
        Vector3 input, expected;
    };
    const Matrix ortho = Matrix::MakeOrtho(-2, 6, -1, 3, 1, 11);
    // The 2D passes: y grows downwards, one unit per reference pixel.
    const Matrix screen = Matrix::MakeOrtho(0, 1024, 768, 0, -10, 10);
    const Case cases[] = {
        {ortho, {-2, -1, -1}, {-1, -1, -1}}, // left, bottom, near
        {ortho, {6, 3, -11}, {1, 1, 1}},     // right, top, far
        {ortho, {6, -1, -1}, {1, -1, -1}},
        {ortho, {2, 1, -6}, {0, 0, 0}},      // centre
        {screen, {0, 0, 0}, {-1, 1, 0}},     // top left of the screen
        {screen, {1024, 768, 0}, {1, -1, 0}},
        {screen, {512, 384, 10}, {0, 0, -1}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(c.projection.ProjectPoint(c.input), c.expected)) << ::testing::PrintToString(c.input);
}

TEST(Matrix, PerspectiveMapsTheFrustumCornersToClipSpace)
{
    // 90 degrees vertically and aspect 2: at depth d the view spans y in [-d, d] and x in [-2d, 2d].
    const Matrix p = Matrix::MakePerspective(90, 2, 1, 100);
    struct Case
    {
        Vector3 input, expected;
    };
    const Case cases[] = {
        {{-2, -1, -1}, {-1, -1, -1}},
        {{2, 1, -1}, {1, 1, -1}},
        {{200, -100, -100}, {1, -1, 1}},
        {{0, 0, -100}, {0, 0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(p.ProjectPoint(c.input), c.expected, 1e-4f)) << ::testing::PrintToString(c.input);

    // The camera pass builds the same projection from explicit frustum extents.
    EXPECT_TRUE(Near(Matrix::MakeFrustum(-2, 2, -1, 1, 1, 100), p, 1e-5f));
}

TEST(Matrix, LookAtPutsTheEyeAtTheOriginLookingDownMinusZ)
{
    const Vector3 eye(3, 4, 5), center(3, 4, -5), up(0, 1, 0);
    const Matrix view = Matrix::MakeLookAt(eye, center, up);
    EXPECT_TRUE(Near(view.TransformPoint(eye), ZeroVector));
    EXPECT_TRUE(Near(view.TransformPoint(center), Vector3(0, 0, -10)));
    EXPECT_TRUE(Near(view.TransformPoint(eye + Vector3(0, 2, 0)), Vector3(0, 2, 0)));
    EXPECT_TRUE(Near(view.TransformPoint(eye + Vector3(1, 0, 0)), Vector3(1, 0, 0)));

    // From the side: looking along -x, the camera's right is world -z.
    const Matrix side = Matrix::MakeLookAt({10, 0, 0}, {0, 0, 0}, {0, 1, 0});
    EXPECT_TRUE(Near(side.TransformPoint({0, 0, 0}), Vector3(0, 0, -10)));
    EXPECT_TRUE(Near(side.TransformPoint({10, 0, -1}), Vector3(1, 0, 0)));
}
