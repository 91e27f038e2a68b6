/*
 * Adds failure printing for the math types and a tolerant comparison for them. Near returns a
 * googletest AssertionResult, so EXPECT_TRUE(Near(...)) reports both values and the tolerance when
 * it fails.
 */
#pragma once
#include "core/math/Color.h"
#include "core/math/Matrix.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages and tolerant comparisons for the math tests.

inline void PrintTo(const Vector2& v, std::ostream* os)
{
    *os << "(" << v.x << ", " << v.y << ")";
}

inline void PrintTo(const Vector3& v, std::ostream* os)
{
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

inline void PrintTo(const Color& c, std::ostream* os)
{
    *os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

inline void PrintTo(const Matrix& m, std::ostream* os)
{
    *os << "\n";
    // Printing goes row by row through At, so the output reads as the matrix itself whatever its
    // storage order.
    for (int row = 0; row < 4; ++row)
        *os << "  [" << m.At(row, 0) << ", " << m.At(row, 1) << ", " << m.At(row, 2) << ", " << m.At(row, 3) << "]\n";
}

// T must provide Equals(other, epsilon). The tolerance defaults to 1e-5.
template <typename T>
::testing::AssertionResult Near(const T& actual, const T& expected, float epsilon = 1e-5f)
{
    if (actual.Equals(expected, epsilon))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " differs from "
                                         << ::testing::PrintToString(expected) << " by more than " << epsilon;
}
