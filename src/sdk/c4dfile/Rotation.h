#pragma once

// Rotations and matrices of the object classes: Euler angles in one of seven
// rotation orders, their matrices and back, the equivalent angle triple
// nearest a previous one, matrix products and inverses, and the library's
// small pseudo-random sequence. Pure functions on doubles.
//
// Matrix convention: a point p maps to off + p.x axis1 + p.y axis2 + p.z
// axis3; the axes are the columns of the 3x3 part.
//
// Rotation orders (Rx, Ry, Rz the right-handed rotations of column vectors):
//   0  Rz(-z) Rx(-x) Ry(-y)      4  Ry(-y) Rz(-z) Rx(-x)
//   1  Rx(-x) Rz(-z) Ry(-y)      5  Rz(-z) Ry(-y) Rx(-x)
//   2  Rx(-x) Ry(-y) Rz(-z)      6  Ry(-x) Rx(-y) Rz(-z): heading, pitch, bank
//   3  Ry(-y) Rx(-x) Rz(-z)      other codes: as 3 when building, as 6 when decomposing

#include "sdk/c4dfile/GeVector.h"

#include <cstdint>

namespace Tessarine::c4dfile
{

constexpr int32_t kRotationOrderHPB = 6;

// The rotation matrix (offset 0) of the angles in an order; three angles of
// exactly 0 give the identity.
GeMatrix HPBToMatrix(const GeVector& angles, int32_t order);
// The angles of an order whose matrix is m with its axes normalised (a zero
// axis stays zero). Near gimbal lock one angle is 0. Order 6 answers heading
// and bank in [0, 2 pi).
GeVector MatrixToHPB(const GeMatrix& m, int32_t order);
// Of the angles and their equivalent triple, each moved by whole turns to
// lie within [-pi, pi) of the reference, the one closer to the reference
// (the given one on a tie).
GeVector GetOptimalAngle(const GeVector& reference, const GeVector& angles, int32_t order);

// a x b: b applied first, then a.
GeMatrix MatrixMultiply(const GeMatrix& a, const GeMatrix& b);
// The inverse; the identity when the 3x3 part's determinant is exactly 0.
GeMatrix MatrixInvert(const GeMatrix& m);
GeMatrix MatrixScale(const GeVector& scale);
// The 3x3 part applied to v (no offset).
GeVector MatrixApplyAxes(const GeMatrix& m, const GeVector& v);
// The matrix applied to a point.
GeVector MatrixApplyPoint(const GeMatrix& m, const GeVector& p);
// True when each of the signed products axis1.axis2, axis1.axis3 and
// axis2.axis3 is below 0.01.
bool IsNearlyOrthogonal(const GeMatrix& m);
// asin clamped to +-pi/2 outside -1..1.
double SafeAsin(double x);

// The library's linear congruential sequence.
class GeRandom
{
public:
    GeRandom() = default;
    void Init(int32_t seed)
    {
        m_seed = seed;
        m_second = 0;
    }
    void Seed(int32_t seed) { Init(seed); }
    // In [0, 1).
    double Get01();
    // In [-1, 1).
    double Get11();
    int32_t GetSeed() const { return m_seed; }

private:
    void Step();

    int32_t m_seed = 100;
    int32_t m_second = 0;
};

} // namespace Tessarine::c4dfile
