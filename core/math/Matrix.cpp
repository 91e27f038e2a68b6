/*
 * A 4x4 float matrix with comparisons, products, vector transforms, general and affine inversion,
 * transposition and builders for rotations, composition and projections. Elements are stored
 * column by column at index column * 4 + row, with the translation in m[12..14], as operator* and
 * TransformPoint show. The in-place Translate, Scale and Rotate multiply on the right, so a
 * transform added later acts on vectors before the ones already there. Both inversions report
 * failure through their bool and then leave the result untouched.
 */
#include "core/math/Matrix.h"

#include "core/math/MathUtils.h"

#include <cmath>
#include <cstring>

Matrix::Matrix(const float* elements)
{
    // Reads 16 floats in storage order (column by column); the caller's array must hold that many.
    std::memcpy(m, elements, sizeof(m));
}

void Matrix::SetIdentity()
{
    *this = Matrix();
}

bool Matrix::IsIdentity() const
{
    // An exact element comparison, so rounding from earlier arithmetic makes it false; Equals
    // takes a tolerance. By float ==, -0 equals +0 and a NaN element makes two matrices unequal.
    return *this == IdentityMatrix;
}

bool Matrix::operator==(const Matrix& o) const
{
    for (int i = 0; i < 16; ++i)
        if (m[i] != o.m[i])
            return false;
    return true;
}

bool Matrix::Equals(const Matrix& o, float epsilon) const
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(m[i] - o.m[i]) > epsilon)
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Products
// ---------------------------------------------------------------------------------------------

Matrix Matrix::operator*(const Matrix& b) const
{
    Matrix r(MI_NoInit);
    for (int column = 0; column < 4; ++column)
    {
        // Column j of the product is this matrix applied to column j of b; in r = this * b, b's
        // transform acts on a vector first.
        const float b0 = b.m[column * 4 + 0];
        const float b1 = b.m[column * 4 + 1];
        const float b2 = b.m[column * 4 + 2];
        const float b3 = b.m[column * 4 + 3];
        for (int row = 0; row < 4; ++row)
            r.m[column * 4 + row] = m[row] * b0 + m[4 + row] * b1 + m[8 + row] * b2 + m[12 + row] * b3;
    }
    return r;
}

Matrix& Matrix::operator*=(const Matrix& b)
{
    *this = *this * b;
    return *this;
}

void Matrix::Translate(float x, float y, float z)
{
    // Only the translation column changes when multiplying by a translation on the right.
    m[12] += m[0] * x + m[4] * y + m[8] * z;
    // Starting from identity, Translate(1, 2, 3) gives m[12..14] = (1, 2, 3) with m[15] = 1. After
    // Scale(2, 2, 2), the same call moves by (2, 4, 6).
    m[13] += m[1] * x + m[5] * y + m[9] * z;
    m[14] += m[2] * x + m[6] * y + m[10] * z;
    m[15] += m[3] * x + m[7] * y + m[11] * z;
}

void Matrix::Scale(float x, float y, float z)
{
    // Right-multiplying by a scale multiplies column 0 by x, column 1 by y and column 2 by z; the
    // translation column is untouched.
    for (int row = 0; row < 4; ++row)
    {
        m[row] *= x;
        m[4 + row] *= y;
        m[8 + row] *= z;
    }
}

// Post-multiplies like Translate and Scale. A zero axis leaves the matrix unchanged, because
// MakeRotationAxis then returns the identity.
void Matrix::Rotate(float degrees, const Vector3& axis)
{
    *this *= MakeRotationAxis(degrees, axis);
}

// ---------------------------------------------------------------------------------------------
// Applying to vectors
// ---------------------------------------------------------------------------------------------

Vector3 Matrix::TransformPoint(const Vector3& p) const
{
    // Treats p as having w = 1 and ignores the bottom row, so it is exact only for affine
    // matrices; ProjectPoint adds the division.
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vector3 Matrix::TransformVector(const Vector3& v) const
{
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z,
            m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Vector3 Matrix::ProjectPoint(const Vector3& p) const
{
    const Vector3 r = TransformPoint(p);
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // A point with w = 0, such as the eye under a perspective matrix from MakeFrustum, cannot be
    // divided, so it is returned undivided rather than as infinities.
    if (w == 0.0f)
        return r;
    return r / w;
}

// ---------------------------------------------------------------------------------------------
// Inversion and transposition
// ---------------------------------------------------------------------------------------------

namespace
{
// The 2x2 minors of the top two rows (s) and the bottom two rows (c); the 4x4 determinant and
// every cofactor are built from these twelve numbers instead of twelve 3x3 determinants.
struct Minors
{
    float s[6];
    float c[6];

    explicit Minors(const Matrix& a)
    {
        auto e = [&a](int row, int column) { return a.At(row, column); };
        // s[k] pairs columns (0,1), (0,2), (0,3), (1,2), (1,3), (2,3) of rows 0 and 1, and c[5-k]
        // takes the complementary column pair from rows 2 and 3; that is why c is filled
        // backwards.
        s[0] = e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1);
        s[1] = e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2);
        s[2] = e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3);
        s[3] = e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2);
        s[4] = e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3);
        s[5] = e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3);
        c[5] = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
        c[4] = e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3);
        c[3] = e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2);
        c[2] = e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3);
        c[1] = e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2);
        c[0] = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);
    }

    float Determinant() const
    {
        // A Laplace expansion of the top row pair against the bottom pair. For the identity, only
        // s[0] and c[5] are non-zero (both 1), which gives 1.
        return s[0] * c[5] - s[1] * c[4] + s[2] * c[3] + s[3] * c[2] - s[4] * c[1] + s[5] * c[0];
    }
};
} // namespace

float Matrix::GetDeterminant() const
{
    return Minors(*this).Determinant();
}

bool Matrix::GetInverse(Matrix& result) const
{
    const Minors k(*this);
    const float det = k.Determinant();
    // With a zero determinant there is no inverse. A non-finite one, from overflow or NaN input,
    // would spread into every element.
    if (det == 0.0f || !std::isfinite(det))
        return false;

    const float* s = k.s;
    const float* c = k.c;
    auto e = [this](int row, int column) { return At(row, column); };
    const float inv = 1.0f / det;

    Matrix r(MI_NoInit);
    // r.At(i, j) is the cofactor of element (j, i) divided by det. Rows 0-1 of this matrix combine
    // with c, and rows 2-3 with s.
    r.At(0, 0) = (e(1, 1) * c[5] - e(1, 2) * c[4] + e(1, 3) * c[3]) * inv;
    r.At(0, 1) = (-e(0, 1) * c[5] + e(0, 2) * c[4] - e(0, 3) * c[3]) * inv;
    r.At(0, 2) = (e(3, 1) * s[5] - e(3, 2) * s[4] + e(3, 3) * s[3]) * inv;
    r.At(0, 3) = (-e(2, 1) * s[5] + e(2, 2) * s[4] - e(2, 3) * s[3]) * inv;

    r.At(1, 0) = (-e(1, 0) * c[5] + e(1, 2) * c[2] - e(1, 3) * c[1]) * inv;
    r.At(1, 1) = (e(0, 0) * c[5] - e(0, 2) * c[2] + e(0, 3) * c[1]) * inv;
    r.At(1, 2) = (-e(3, 0) * s[5] + e(3, 2) * s[2] - e(3, 3) * s[1]) * inv;
    r.At(1, 3) = (e(2, 0) * s[5] - e(2, 2) * s[2] + e(2, 3) * s[1]) * inv;

    r.At(2, 0) = (e(1, 0) * c[4] - e(1, 1) * c[2] + e(1, 3) * c[0]) * inv;
    r.At(2, 1) = (-e(0, 0) * c[4] + e(0, 1) * c[2] - e(0, 3) * c[0]) * inv;
    r.At(2, 2) = (e(3, 0) * s[4] - e(3, 1) * s[2] + e(3, 3) * s[0]) * inv;
    r.At(2, 3) = (-e(2, 0) * s[4] + e(2, 1) * s[2] - e(2, 3) * s[0]) * inv;

    r.At(3, 0) = (-e(1, 0) * c[3] + e(1, 1) * c[1] - e(1, 2) * c[0]) * inv;
    r.At(3, 1) = (e(0, 0) * c[3] - e(0, 1) * c[1] + e(0, 2) * c[0]) * inv;
    r.At(3, 2) = (-e(3, 0) * s[3] + e(3, 1) * s[1] - e(3, 2) * s[0]) * inv;
    r.At(3, 3) = (e(2, 0) * s[3] - e(2, 1) * s[1] + e(2, 2) * s[0]) * inv;

    // Assigned only after every element is computed, so result may be this same matrix.
    result = r;
    return true;
}

bool Matrix::GetAffineInverse(Matrix& result) const
{
    // With A's columns a0, a1, a2, the rows of A^-1 are (a1 x a2, a2 x a0, a0 x a1) / det(A).
    const Vector3 a0(m[0], m[1], m[2]);
    const Vector3 a1(m[4], m[5], m[6]);
    const Vector3 a2(m[8], m[9], m[10]);
    const Vector3 r0 = a1.Cross(a2);
    const float det = a0.Dot(r0);
    if (det == 0.0f || !std::isfinite(det))
        return false;

    const float inv = 1.0f / det;
    const Vector3 rows[3] = {r0 * inv, a2.Cross(a0) * inv, a0.Cross(a1) * inv};
    const Vector3 t = GetTranslation();

    // Starts from the identity, so the bottom row stays (0, 0, 0, 1) and the input's bottom row is
    // ignored; the result is correct only for affine input.
    Matrix r;
    for (int row = 0; row < 3; ++row)
    {
        r.At(row, 0) = rows[row].x;
        r.At(row, 1) = rows[row].y;
        r.At(row, 2) = rows[row].z;
        // The inverse translation is -A^-1 t. E.g. a pure translation by (1, 2, 3) inverts to one
        // by (-1, -2, -3).
        r.At(row, 3) = -rows[row].Dot(t);
    }
    result = r;
    return true;
}

Matrix Matrix::GetTransposed() const
{
    Matrix r(MI_NoInit);
    // For a pure rotation this equals the inverse and is cheaper than GetInverse.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            r.At(row, column) = At(column, row);
    return r;
}

// ---------------------------------------------------------------------------------------------
// Builders
// ---------------------------------------------------------------------------------------------

Matrix Matrix::MakeTranslation(const Vector3& t)
{
    Matrix r;
    r.SetTranslation(t);
    return r;
}

Matrix Matrix::MakeScale(const Vector3& s)
{
    Matrix r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

Matrix Matrix::MakeRotationX(float degrees)
{
    const float a = MathUtils::DegToRad(degrees);
    const float c = std::cos(a), s = std::sin(a);
    Matrix r;
    // Each axis rotation turns counter-clockwise when looking from the positive axis toward the
    // origin. At 90 degrees this takes +Y to +Z here, +Z to +X in MakeRotationY and +X to +Y in
    // MakeRotationZ.
    r.At(1, 1) = c;
    r.At(1, 2) = -s;
    r.At(2, 1) = s;
    r.At(2, 2) = c;
    return r;
}

Matrix Matrix::MakeRotationY(float degrees)
{
    const float a = MathUtils::DegToRad(degrees);
    const float c = std::cos(a), s = std::sin(a);
    Matrix r;
    r.At(0, 0) = c;
    r.At(0, 2) = s;
    r.At(2, 0) = -s;
    r.At(2, 2) = c;
    return r;
}

Matrix Matrix::MakeRotationZ(float degrees)
{
    const float a = MathUtils::DegToRad(degrees);
    const float c = std::cos(a), s = std::sin(a);
    Matrix r;
    r.At(0, 0) = c;
    r.At(0, 1) = -s;
    r.At(1, 0) = s;
    r.At(1, 1) = c;
    return r;
}

Matrix Matrix::MakeRotationAxis(float degrees, const Vector3& axis)
{
    const Vector3 n = axis.GetNormalized();
    if (n.LengthSquared() == 0.0f)
        return Matrix();
    const float a = MathUtils::DegToRad(degrees);
    const float c = std::cos(a), s = std::sin(a), k = 1.0f - c;
    Matrix r;
    // Rodrigues' rotation formula: c I + (1 - c) n n^T + s [n]x.
    r.At(0, 0) = n.x * n.x * k + c;
    r.At(0, 1) = n.x * n.y * k - n.z * s;
    r.At(0, 2) = n.x * n.z * k + n.y * s;
    r.At(1, 0) = n.y * n.x * k + n.z * s;
    r.At(1, 1) = n.y * n.y * k + c;
    r.At(1, 2) = n.y * n.z * k - n.x * s;
    r.At(2, 0) = n.z * n.x * k - n.y * s;
    r.At(2, 1) = n.z * n.y * k + n.x * s;
    r.At(2, 2) = n.z * n.z * k + c;
    return r;
}

Matrix Matrix::MakeRotation(const Vector3& degrees)
{
    // Rz * Ry * Rx written out: X acts first. Read back as a row-vector matrix this is Rx * Ry * Rz,
    // which is what decomposing a transform's world matrix into Euler angles expects.
    const float ax = MathUtils::DegToRad(degrees.x);
    const float ay = MathUtils::DegToRad(degrees.y);
    const float az = MathUtils::DegToRad(degrees.z);
    const float cx = std::cos(ax), sx = std::sin(ax);
    const float cy = std::cos(ay), sy = std::sin(ay);
    const float cz = std::cos(az), sz = std::sin(az);
    Matrix r;
    r.At(0, 0) = cz * cy;
    r.At(0, 1) = cz * sy * sx - sz * cx;
    r.At(0, 2) = cz * sy * cx + sz * sx;
    r.At(1, 0) = sz * cy;
    r.At(1, 1) = sz * sy * sx + cz * cx;
    r.At(1, 2) = sz * sy * cx - cz * sx;
    // E.g. degrees (0, 90, 0) give At(2, 0) = -1 and At(0, 2) = 1, matching MakeRotationY(90).
    r.At(2, 0) = -sy;
    r.At(2, 1) = cy * sx;
    r.At(2, 2) = cy * cx;
    return r;
}

Matrix Matrix::Compose(const Vector3& position, const Vector3& rotationDegrees, const Vector3& scale)
{
    // T * R * S: scaling R's columns applies the scale before the rotation.
    Matrix r = MakeRotation(rotationDegrees);
    for (int row = 0; row < 3; ++row)
    {
        r.At(row, 0) *= scale.x;
        r.At(row, 1) *= scale.y;
        r.At(row, 2) *= scale.z;
    }
    r.SetTranslation(position);
    return r;
}

Matrix Matrix::MakeOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix r;
    r.m[0] = 2.0f / (right - left);
    r.m[5] = 2.0f / (top - bottom);
    r.m[10] = -2.0f / (zFar - zNear);
    r.m[12] = -(right + left) / (right - left);
    r.m[13] = -(top + bottom) / (top - bottom);
    r.m[14] = -(zFar + zNear) / (zFar - zNear);
    return r;
}

Matrix Matrix::MakeFrustum(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix r;
    r.m[0] = 2.0f * zNear / (right - left);
    r.m[5] = 2.0f * zNear / (top - bottom);
    r.m[8] = (right + left) / (right - left);
    r.m[9] = (top + bottom) / (top - bottom);
    r.m[10] = -(zFar + zNear) / (zFar - zNear);
    // w becomes -z, so the later divide by w gives the perspective. z = -zNear maps to depth -1
    // and z = -zFar to +1.
    r.m[11] = -1.0f;
    r.m[14] = -2.0f * zFar * zNear / (zFar - zNear);
    r.m[15] = 0.0f;
    return r;
}

Matrix Matrix::MakePerspective(float fovyDegrees, float aspect, float zNear, float zFar)
{
    // top is half the near-plane height. E.g. fovy 90 with zNear 1 gives top = 1, and an aspect of
    // 2 then gives right = 2.
    const float top = std::tan(MathUtils::DegToRad(fovyDegrees) * 0.5f) * zNear;
    const float right = top * aspect;
    return MakeFrustum(-right, right, -top, top, zNear, zFar);
}

Matrix Matrix::MakeLookAt(const Vector3& eye, const Vector3& center, const Vector3& up)
{
    // s = f x up is the camera's right and u = s x f its true up. u is recomputed so that the
    // three axes are orthonormal even when up is not perpendicular to f.
    const Vector3 f = (center - eye).GetNormalized();
    const Vector3 s = f.Cross(up).GetNormalized();
    const Vector3 u = s.Cross(f);
    Matrix r;
    r.At(0, 0) = s.x;
    r.At(0, 1) = s.y;
    r.At(0, 2) = s.z;
    r.At(1, 0) = u.x;
    r.At(1, 1) = u.y;
    r.At(1, 2) = u.z;
    r.At(2, 0) = -f.x;
    r.At(2, 1) = -f.y;
    r.At(2, 2) = -f.z;
    // The rows are s, u and -f, so the camera looks down -Z. The translation moves eye to the
    // origin, which is why the third entry has the opposite sign.
    r.At(0, 3) = -s.Dot(eye);
    r.At(1, 3) = -u.Dot(eye);
    r.At(2, 3) = f.Dot(eye);
    return r;
}
