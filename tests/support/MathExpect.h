/*
 * Compares matrices and vectors component by component against an absolute tolerance, bounds
 * included. The result is a GoogleTest assertion result, so a test can wrap the call in
 * EXPECT_TRUE and still see the differing values in the failure text.
 */
#pragma once
// Test helpers: element-wise comparison of the engine's math value types.

#include "core/math/Matrix44.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"

#include <gtest/gtest.h>

namespace TessTest {

// Stops at the first element out of tolerance, so the message names that one only, by its flat
// index 0 to 15.
inline ::testing::AssertionResult MatrixNear(const Tessarine::Core::Matrix44& a,
                                             const Tessarine::Core::Matrix44& b, float tol)
{
    for (int i = 0; i < 16; ++i) {
        const float d = a.Element(i) - b.Element(i);
        // Written as a negated range test so that a NaN difference fails; a plain d > tol check
        // would let it pass. Equal infinities fail too, as their difference is NaN.
        if (!(d <= tol && d >= -tol))
            return ::testing::AssertionFailure() << "element " << i << ": " << a.Element(i)
                                                 << " vs " << b.Element(i);
    }
    return ::testing::AssertionSuccess();
}

// b must point to 16 floats in the order of Element(i).
inline ::testing::AssertionResult MatrixNear(const Tessarine::Core::Matrix44& a, const float* b,
                                             float tol)
{
    Tessarine::Core::Matrix44 mb;
    for (int i = 0; i < 16; ++i)
        mb.Element(i) = b[i];
    return MatrixNear(a, mb, tol);
}

inline ::testing::AssertionResult VectorNear(const Tessarine::Core::Vector3& a,
                                             const Tessarine::Core::Vector3& b, float tol)
{
    const float d[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
    for (float v : d)
        if (!(v <= tol && v >= -tol))
            return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z
                                                 << ") vs (" << b.x << ", " << b.y << ", " << b.z
                                                 << ")";
    return ::testing::AssertionSuccess();
}

// Compares w like the other components, without dividing by it: (1, 1, 1, 1) and (2, 2, 2, 2)
// differ.
inline ::testing::AssertionResult VectorNear(const Tessarine::Core::Vector4& a,
                                             const Tessarine::Core::Vector4& b, float tol)
{
    const float d[4] = {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    for (float v : d)
        if (!(v <= tol && v >= -tol))
            return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z
                                                 << ", " << a.w << ") vs (" << b.x << ", " << b.y
                                                 << ", " << b.z << ", " << b.w << ")";
    return ::testing::AssertionSuccess();
}

} // namespace TessTest
