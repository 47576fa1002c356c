/*
 * Copies FBX matrices and quaternions to glm types and back, and compares the two sides within a
 * tolerance. The conversions move the sixteen doubles unchanged, so a test can compute the same
 * thing in both libraries and pass both results to a comparison. The matrix overloads all reduce
 * to one element loop. Comparisons return gtest assertion results, so a failure inside EXPECT_TRUE
 * prints both operands in full.
 */
#pragma once
// Test helpers of the FBX matrix and quaternion tests: glm as the independent
// peer. A glm matrix holds its columns one after the other; an FBX matrix
// holds rows of a row-vector convention (p' = p . M). The sixteen doubles of
// one are therefore the sixteen doubles of the other: glm's column-vector
// matrix G and the FBX row-vector matrix M satisfy G = transpose(M).

#ifndef GLM_ENABLE_EXPERIMENTAL
#define GLM_ENABLE_EXPERIMENTAL
#endif

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxMatrix4x4.h"
#include "sdk/fbx/core/FbxQuat.h"
#include "sdk/fbx/core/FbxVector.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <cmath>
#include <cstring>
#include <sstream>

namespace FbxMathTest {

using Tessarine::fbx::FbxAffineMatrix;
using Tessarine::fbx::FbxMatrix4x4;
using Tessarine::fbx::FbxQuat;
using Tessarine::fbx::FbxVec4d;

// Radians in one degree, pi / 180: 90 * kDegree is pi / 2.
constexpr double kDegree = 0.017453292519943295;

// The pointer must reach sixteen readable doubles.
inline glm::dmat4 ToGlm(const double* data)
{
    glm::dmat4 m;
    // A plain copy, with no transposition: data[4] to data[7], the second FBX row, become glm's
    // column m[1].
    std::memcpy(glm::value_ptr(m), data, 16 * sizeof(double));
    return m;
}

inline glm::dmat4 ToGlm(const FbxAffineMatrix& m) { return ToGlm(m.GetDataConst()); }

inline glm::dmat4 ToGlm(const FbxMatrix4x4& m) { return ToGlm(m.GetDataConst()); }

inline FbxMatrix4x4 FromGlm(const glm::dmat4& g)
{
    FbxMatrix4x4 m;
    std::memcpy(m.GetData(), glm::value_ptr(g), 16 * sizeof(double));
    return m;
}

inline FbxAffineMatrix AffineFromGlm(const glm::dmat4& g)
{
    // All sixteen elements are copied, the last column included, so g has to be affine already;
    // nothing here checks it.
    FbxAffineMatrix m;
    std::memcpy(m.GetData(), glm::value_ptr(g), 16 * sizeof(double));
    return m;
}

// glm's constructor takes w first, FbxQuat's takes it last: FbxQuat(0, 0, 0, 1) becomes dquat(1,
// 0, 0, 0).
inline glm::dquat ToGlm(const FbxQuat& q) { return glm::dquat(q.w, q.x, q.y, q.z); }

inline FbxQuat FromGlm(const glm::dquat& q) { return FbxQuat(q.x, q.y, q.z, q.w); }

inline std::string Elements(const double* data, int count)
{
    std::ostringstream text;
    // Seventeen significant digits tell any two different doubles apart, so a failure in the last
    // bit still shows in the text.
    text.precision(17);
    for (int i = 0; i < count; ++i) text << (i ? " " : "") << data[i];
    return text.str();
}

// The sixteen elements agree within the tolerance.
inline ::testing::AssertionResult SameElements(const double* actual, const double* expected, double tolerance)
{
    // The test is a negated <= so that a NaN on either side fails; a plain > would let it pass. A
    // tolerance of 0 asks for equal values. Element 6 is reported as "1,2", row 1 and column 2.
    for (int e = 0; e < 16; ++e)
        if (!(std::fabs(actual[e] - expected[e]) <= tolerance))
            return ::testing::AssertionFailure() << "element " << e / 4 << "," << e % 4 << ":\n  actual   "
                                                 << Elements(actual, 16) << "\n  expected " << Elements(expected, 16);
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult SameMatrix(const FbxAffineMatrix& actual, const glm::dmat4& expected,
                                             double tolerance = 1e-12)
{
    return SameElements(actual.GetDataConst(), glm::value_ptr(expected), tolerance);
}

inline ::testing::AssertionResult SameMatrix(const FbxMatrix4x4& actual, const glm::dmat4& expected,
                                             double tolerance = 1e-12)
{
    return SameElements(actual.GetDataConst(), glm::value_ptr(expected), tolerance);
}

inline ::testing::AssertionResult SameMatrix(const FbxAffineMatrix& actual, const FbxAffineMatrix& expected,
                                             double tolerance = 1e-12)
{
    return SameElements(actual.GetDataConst(), expected.GetDataConst(), tolerance);
}

// The first `count` components agree within the tolerance.
inline ::testing::AssertionResult SameVec(const FbxVec4d& actual, const FbxVec4d& expected, double tolerance,
                                          int count = 3)
{
    // Arrays make the components indexable. With the default count of 3 w is not compared, though
    // a failure prints it.
    const double a[4] = {actual.x, actual.y, actual.z, actual.w};
    const double b[4] = {expected.x, expected.y, expected.z, expected.w};
    for (int i = 0; i < count; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return ::testing::AssertionFailure() << "(" << Elements(a, 4) << ") is not (" << Elements(b, 4) << ")";
    return ::testing::AssertionSuccess();
}

// Compares component by component, so q and -q differ here; SameRotation is the one that accepts
// both.
inline ::testing::AssertionResult SameQuat(const FbxQuat& actual, const FbxQuat& expected, double tolerance)
{
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance))
            return ::testing::AssertionFailure() << "(" << Elements(actual.GetBuffer(), 4) << ") is not ("
                                                 << Elements(expected.GetBuffer(), 4) << ")";
    return ::testing::AssertionSuccess();
}

// q and -q are one rotation.
inline ::testing::AssertionResult SameRotation(const FbxQuat& actual, const FbxQuat& expected, double tolerance)
{
    if (SameQuat(actual, expected, tolerance)) return ::testing::AssertionSuccess();
    // When both attempts fail, the message comes from this second one and shows the expected
    // quaternion negated.
    return SameQuat(actual, expected.Negate(), tolerance);
}

// True for a count of 0; infinities fail as well as NaNs.
inline bool AllFinite(const double* data, int count)
{
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(data[i])) return false;
    return true;
}

inline bool AllFinite(const FbxVec4d& v)
{
    const double data[4] = {v.x, v.y, v.z, v.w};
    return AllFinite(data, 4);
}

} // namespace FbxMathTest
