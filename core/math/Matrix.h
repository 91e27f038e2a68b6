#pragma once
#include "core/math/Vector3.h"

#include <type_traits>

// A 4x4 float matrix in OpenGL's memory layout: element (row r, column c) is m[c * 4 + r], so the
// translation sits in m[12], m[13], m[14] and the array can be loaded into the driver unchanged.
// Points are column vectors: a * b applies b first, then a. The same sixteen floats read as a
// row-major matrix give the row-vector form (v * M) with the translation in the fourth row.
// Angles are in degrees. Plain value; no method allocates.
struct Matrix
{
    // Construction modes: MI_NoInit leaves the elements indeterminate for code that fills all of them;
    // any other mode (the engine passes MI_Identity) gives the identity.
    enum EMatrixInit
    {
        MI_NoInit = 0,
        MI_Identity = 2,
    };

    float m[16];

    constexpr Matrix() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    // Modes 0 and 1 leave the elements as they are.
    explicit Matrix(int initMode)
    {
        if (initMode != 0 && initMode != 1)
            SetIdentity();
    }
    // Elements in memory order (column by column).
    constexpr Matrix(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
                     float m9, float m10, float m11, float m12, float m13, float m14, float m15)
        : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15}
    {
    }
    // Copies sixteen floats in memory order.
    explicit Matrix(const float* elements);

    constexpr float operator[](int i) const { return m[i]; }
    constexpr float& operator[](int i) { return m[i]; }
    constexpr float At(int row, int column) const { return m[column * 4 + row]; }
    constexpr float& At(int row, int column) { return m[column * 4 + row]; }
    const float* Data() const { return m; }

    void SetIdentity();
    bool IsIdentity() const;

    constexpr Vector3 GetTranslation() const { return {m[12], m[13], m[14]}; }
    constexpr void SetTranslation(const Vector3& t) { m[12] = t.x; m[13] = t.y; m[14] = t.z; }

    // --- Products -------------------------------------------------------------------------------
    Matrix operator*(const Matrix& b) const;
    // this = this * b: b is applied to points before the current matrix (OpenGL's glMultMatrix).
    Matrix& operator*=(const Matrix& b);

    // Post-multiplications in OpenGL's manner (glTranslate, glScale, glRotate): the new step acts
    // on points first, in the current matrix's local frame.
    void Translate(float x, float y, float z);
    void Translate(const Vector3& t) { Translate(t.x, t.y, t.z); }
    void Scale(float x, float y, float z);
    void Scale(const Vector3& s) { Scale(s.x, s.y, s.z); }
    void Rotate(float degrees, const Vector3& axis);

    // --- Applying to vectors --------------------------------------------------------------------
    // Point with w = 1; the fourth row is ignored (affine use).
    Vector3 TransformPoint(const Vector3& p) const;
    // Direction with w = 0: no translation.
    Vector3 TransformVector(const Vector3& v) const;
    // Point with w = 1 followed by the divide by the resulting w (projections); w = 0 skips the divide.
    Vector3 ProjectPoint(const Vector3& p) const;

    // --- Inversion and transposition ------------------------------------------------------------
    float GetDeterminant() const;
    // Full 4x4 inverse; false (result untouched) when the matrix is singular.
    bool GetInverse(Matrix& result) const;
    // Faster inverse for matrices whose fourth row is (0, 0, 0, 1) (rotation, scale, shear,
    // translation); false when the 3x3 part is singular.
    bool GetAffineInverse(Matrix& result) const;
    Matrix GetTransposed() const;
    void Transpose() { *this = GetTransposed(); }

    bool operator==(const Matrix& o) const;
    bool operator!=(const Matrix& o) const { return !(*this == o); }
    bool Equals(const Matrix& o, float epsilon = 1e-5f) const;

    // --- Builders -------------------------------------------------------------------------------
    static Matrix MakeTranslation(const Vector3& t);
    static Matrix MakeScale(const Vector3& s);
    // Right-handed rotations: a positive angle turns counter-clockwise looking down the axis onto the origin.
    static Matrix MakeRotationX(float degrees);
    static Matrix MakeRotationY(float degrees);
    static Matrix MakeRotationZ(float degrees);
    // Rotation about an arbitrary axis (normalised here; a zero axis gives the identity).
    static Matrix MakeRotationAxis(float degrees, const Vector3& axis);
    // Euler rotation: about X first, then Y, then Z (fixed axes).
    static Matrix MakeRotation(const Vector3& degrees);
    // Scale first, then the Euler rotation, then the translation: the local matrix of a transform.
    static Matrix Compose(const Vector3& position, const Vector3& rotationDegrees, const Vector3& scale);

    // Projections as glOrtho, glFrustum, gluPerspective and gluLookAt build them; clip space is -1..1
    // on every axis with the camera looking down -z. Degenerate extents (left == right, ...) are the
    // caller's mistake and give non-finite elements.
    static Matrix MakeOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    static Matrix MakeFrustum(float left, float right, float bottom, float top, float zNear, float zFar);
    static Matrix MakePerspective(float fovyDegrees, float aspect, float zNear, float zFar);
    static Matrix MakeLookAt(const Vector3& eye, const Vector3& center, const Vector3& up);
};

// Exactly sixteen floats so that the array can go to the driver as is.
static_assert(sizeof(Matrix) == 64);
static_assert(std::is_trivially_copyable_v<Matrix> && std::is_standard_layout_v<Matrix>);

inline constexpr Matrix IdentityMatrix{};
