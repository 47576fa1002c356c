/*
 * Checks the scalar, vector, matrix and quaternion maths against hand-worked values, against other
 * routes to the same result, and against identities such as a matrix times its inverse. The
 * convention throughout is row vectors: elements are m[row][column], the translation sits in row
 * 3, and a product applies its left operand first. A default-constructed Matrix44 serves as the
 * identity. Tolerance 0 is passed where two routes must agree exactly or the numbers come out
 * whole, and a small tolerance where rounding may differ.
 */
#include "core/math/Matrix33.h"
#include "core/math/Matrix44.h"
#include "core/math/MatrixFunctions.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector2.h"
#include "support/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tessarine::Core;
using TessTest::MatrixNear;
using TessTest::VectorNear;

namespace {

constexpr float kMatrixPi = 3.14159265358979f;

// The flat index runs along the rows, so value 12 of the list lands in m[3][0], the x translation.
// The loop has no bound of its own: callers pass exactly 16 values.
Matrix44 Rows(std::initializer_list<float> v)
{
    Matrix44 m;
    int i = 0;
    for (float f : v)
        m.Element(i++) = f;
    return m;
}

// A general matrix with a non-trivial fourth column.
Matrix44 General()
{
    // The fourth column is 0.5, 0, -1, 2, so this matrix is not affine and only the general
    // inverse path suits it. Its last row starts 1, 2, 3, which the aliasing test below relies on.
    return Rows({2, 1, 0, 0.5f, -1, 3, 1, 0, 0.5f, 0, 4, -1, 1, 2, 3, 2});
}

TEST(MathScalarTest, ClampMinMaxAndDoublePrecisionFunctions)
{
    struct Case { float v, lo, hi, expected; };
    // The first two cases have lo above hi and pin the order of the comparisons. With v = 2, 2 < 3
    // returns 3 at once, without then capping to 1; with v = 5, the low test fails and 5 > 1
    // returns 1. Neither min(max(v, lo), hi) nor max(min(v, hi), lo) passes both.
    const Case cases[] = {{2, 3, 1, 3}, {5, 3, 1, 1}, {0.5f, 0, 1, 0.5f}, {-1, 0, 1, 0}, {7, 0, 1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(Clamp(c.v, c.lo, c.hi), c.expected) << c.v << " " << c.lo << " " << c.hi;
    EXPECT_EQ(Min(1, 2), 1);
    EXPECT_EQ(Max(1, 2), 2);
    for (float x : {0.1f, 1.0f, 2.5f, 1e-3f, 100.0f}) {
        // Exact equality demands evaluation in double and one rounding to float at the end; a
        // single-precision routine may differ in the last bit.
        EXPECT_EQ(Sin(x), float(std::sin(double(x))));
        EXPECT_EQ(Cos(x), float(std::cos(double(x))));
        EXPECT_EQ(Sqrt(x), float(std::sqrt(double(x))));
    }
}

TEST(MathVectorTest, NormalisationKeepsZeroAndDividesByLength)
{
    Vector2 z2;
    // Dividing by the zero length would give NaN, which compares unequal to 0 and fails the checks
    // below.
    z2.Normalise();
    EXPECT_EQ(z2.x, 0.0f);
    EXPECT_EQ(Vector2().Normalised().y, 0.0f);
    const Vector2 v2 = Vector2(3, 4).Normalised();
    EXPECT_FLOAT_EQ(v2.x, 0.6f);
    EXPECT_FLOAT_EQ(v2.y, 0.8f);

    const Vector3 z3 = Vector3().Normalised();
    EXPECT_EQ(z3.LengthSquared(), 0.0f);
    const Vector3 v(1, 2, 3);
    const float len = Sqrt(14.0f);
    const Vector3 n = v.Normalised();
    EXPECT_EQ(n.x, 1.0f / len);
    EXPECT_EQ(n.y, 2.0f / len);
    // This component tells true division from multiplying by a rounded 1 / len. For 1 and 2 both
    // ways give the same float, since doubling is exact, but for 3 they can differ in the last
    // bit.
    EXPECT_EQ(n.z, 3.0f / len);
    Vector3 w = v;
    w.Normalise();
    EXPECT_EQ(w.z, n.z);

    Vector3 lo, hi;
    // The extremes are taken per component, so the result may equal neither input: x comes from
    // the first vector here, y and z from the second.
    Vector3::Min(lo, Vector3(1, 5, -2), Vector3(2, 4, -3));
    Vector3::Max(hi, Vector3(1, 5, -2), Vector3(2, 4, -3));
    EXPECT_TRUE(VectorNear(lo, Vector3(1, 4, -3), 0));
    EXPECT_TRUE(VectorNear(hi, Vector3(2, 5, -2), 0));
}

TEST(MatrixTest, ProductAppliesLeftOperandFirst)
{
    Matrix44 t, r;
    t.SetTranslation(1, 0, 0);
    r.SetRotationZ(kMatrixPi / 2);
    // Translate, then turn: (0,0,0) -> (1,0,0) -> (0,1,0).
    Vector3 p;
    TransformCoord(p, Vector3(0, 0, 0), t * r);
    EXPECT_TRUE(VectorNear(p, Vector3(0, 1, 0), 1e-6f));
    // In the other order the turn leaves the origin where it is, and the translation then moves it
    // to (1,0,0).
    TransformCoord(p, Vector3(0, 0, 0), r * t);
    EXPECT_TRUE(VectorNear(p, Vector3(1, 0, 0), 1e-6f));

    const Matrix44 a = General();
    Matrix44 b;
    b.SetRotationXYZ(0.3f, -0.7f, 1.1f);
    Matrix44 c = a;
    c *= b;
    EXPECT_TRUE(MatrixNear(c, a * b, 0));
    // Multiplying a matrix by itself in place gives its square.
    Matrix44 sq = a;
    // Source and destination are the same object here. Writing result elements straight into it
    // would overwrite values that later elements still need.
    sq *= sq;
    EXPECT_TRUE(MatrixNear(sq, a * a, 0));

    Matrix44 tr;
    tr.SetTranspose(a);
    EXPECT_EQ(tr.m[1][0], a.m[0][1]);
    EXPECT_EQ(tr.m[3][2], a.m[2][3]);
    // Transposing onto itself must not lose half the elements: copying m[1][0] into m[0][1] before
    // the old m[0][1] is saved would leave a symmetric matrix. Two transposes give a back exactly.
    tr.SetTranspose(tr);
    EXPECT_TRUE(MatrixNear(tr, a, 0));
}

TEST(MatrixTest, SingleAxisRotationsAreLeftHandedRowForms)
{
    struct Case { int axis; Vector3 in, out; };
    // A quarter turn, as row vectors: about X, +y goes to +z; about Y, +z goes
    // to +x; about Z, +x goes to +y.
    const Case cases[] = {
        {0, {0, 1, 0}, {0, 0, 1}}, {0, {0, 0, 1}, {0, -1, 0}},
        {1, {0, 0, 1}, {1, 0, 0}}, {1, {1, 0, 0}, {0, 0, -1}},
        {2, {1, 0, 0}, {0, 1, 0}}, {2, {0, 1, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        Matrix44 m;
        const float a = kMatrixPi / 2;
        if (c.axis == 0)
            m.SetRotationX(a);
        else if (c.axis == 1)
            m.SetRotationY(a);
        else
            Matrix44::MakeRotationZ(&m, a);
        Vector3 v;
        TransformNormal(v, c.in, m);
        EXPECT_TRUE(VectorNear(v, c.out, 1e-6f)) << "axis " << c.axis;
        // A determinant of +1 rules out a reflection, which a single sign error in the matrix
        // could produce.
        EXPECT_FLOAT_EQ(m.Determinant(), 1.0f);
    }
}

TEST(MatrixTest, RotationXYZIsXThenYThenZ)
{
    const float angles[][3] = {{0.4f, 0, 0}, {0, 0.9f, -1.2f}, {0.3f, -2.1f, 0.8f}, {3, 1, -2}};
    for (const auto& a : angles) {
        Matrix44 rx, ry, rz, m;
        rx.SetRotationX(a[0]);
        ry.SetRotationY(a[1]);
        rz.SetRotationZ(a[2]);
        m.SetRotationXYZ(a[0], a[1], a[2]);
        // The directly built matrix and the two products round differently, hence the tolerance.
        EXPECT_TRUE(MatrixNear(m, rx * ry * rz, 1e-6f));
    }
    Matrix44 x, xyz;
    x.SetRotationX(0.4f);
    xyz.SetRotationXYZ(0.4f, 0, 0);
    // With the other two angles zero, their sines are 0 and cosines 1, so nothing is left to round
    // and the result must equal the single-axis matrix exactly.
    EXPECT_TRUE(MatrixNear(x, xyz, 0));
}

TEST(MatrixTest, SetOverwritesEverythingAndArgumentsMayAliasElements)
{
    Matrix44 m = General();
    // The arguments are elements of the matrix being overwritten, here 1, 2, 3. If they were taken
    // by reference and the matrix reset first, they would read as 0, 0, 0.
    m.SetTranslation(m.m[3][0], m.m[3][1], m.m[3][2]);
    EXPECT_TRUE(MatrixNear(m, Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}), 0));
    // Row 3 still holds 1, 2, 3 from the step above. They become the diagonal, and the old
    // translation has to be cleared.
    m.SetScale(m.m[3][0], m.m[3][1], m.m[3][2]);
    EXPECT_TRUE(MatrixNear(m, Rows({1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1}), 0));
    // m[1][1] is 2 from the scale, so the angle is 2 radians. The same element then receives the
    // cosine, so the angle must be read before it is written.
    m.SetRotationX(m.m[1][1]);
    EXPECT_FLOAT_EQ(m.m[1][1], Cos(2.0f));
}

TEST(MatrixTest, DeterminantIsThatOfTheUpperThreeByThree)
{
    Matrix44 m;
    // A full 4x4 determinant would be 5 here, and with the two elements set below it would be 1 *
    // 5 - 9 * 7 = -58. The expected 1 shows that the fourth row and column are ignored.
    m.m[3][3] = 5;
    EXPECT_EQ(m.Determinant(), 1.0f);
    m.m[3][0] = 7;
    m.m[0][3] = 9;
    EXPECT_EQ(m.Determinant(), 1.0f);
    // The upper block is lower triangular, so its determinant is the diagonal product 2 * 3 * 6 =
    // 36.
    EXPECT_FLOAT_EQ(Rows({2, 0, 0, 0, 1, 3, 0, 0, 4, 5, 6, 0, 0, 0, 0, 1}).Determinant(), 36.0f);
    // Row swap flips the sign.
    EXPECT_FLOAT_EQ(Rows({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}).Determinant(), -1.0f);
}

TEST(MatrixTest, InverseOnBothPaths)
{
    Matrix44 t, expected;
    t.SetTranslation(1, 2, 3);
    expected.SetTranslation(-1, -2, -3);
    Matrix44 inv;
    // The flag picks the path: true for affine matrices, false for the general 4x4 inverse. A null
    // third argument leaves the scaling factor to be worked out from the matrix itself.
    inv.SetInverse(t, true, nullptr);
    EXPECT_TRUE(MatrixNear(inv, expected, 0));
    inv.SetInverse(t, false, nullptr);
    EXPECT_TRUE(MatrixNear(inv, expected, 0));

    // An affine matrix: rotation, non-uniform scale, translation.
    Matrix44 s, r, tr;
    s.SetScale(2, 0.5f, 3);
    r.SetRotationXYZ(0.3f, 1.2f, -0.4f);
    tr.SetTranslation(4, -5, 6);
    const Matrix44 affine = s * r * tr;
    Matrix44 ia, ig;
    ia.SetInverse(affine, true, nullptr);
    ig.SetInverse(affine, false, nullptr);
    EXPECT_TRUE(MatrixNear(affine * ia, Matrix44(), 1e-5f));
    // On an affine matrix both paths must agree, within the rounding of their different
    // arithmetic.
    EXPECT_TRUE(MatrixNear(ia, ig, 1e-5f));

    const Matrix44 g = General();
    ig.SetInverse(g, false, nullptr);
    EXPECT_TRUE(MatrixNear(g * ig, Matrix44(), 1e-5f));
    EXPECT_TRUE(MatrixNear(ig * g, Matrix44(), 1e-5f));
    // In place.
    Matrix44 self = g;
    // Inverting in place must give the very result obtained with a separate destination, so the
    // source has to be read in full before it is overwritten.
    self.SetInverse(self, false, nullptr);
    EXPECT_TRUE(MatrixNear(self, ig, 0));

    // The factor: the general path multiplies by it, the affine path divides.
    Matrix44 s2;
    s2.SetScale(2, 1, 1);
    const float one = 1.0f;
    // A factor of 1 leaves the cofactors unscaled. For diag(2, 1, 1, 1) the first is 1 * 1 * 1 = 1
    // and the other three on the diagonal are 2 * 1 * 1 = 2.
    const Matrix44 adj = MatrixInverse(&one, s2);
    EXPECT_TRUE(MatrixNear(adj, Rows({1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2}), 0));
    const float half = 0.5f;
    // The determinant of s2 is 2, so a factor of 0.5 is its reciprocal and matches what the null
    // argument works out.
    EXPECT_TRUE(MatrixNear(MatrixInverse(&half, s2), MatrixInverse(nullptr, s2), 0));
    const float det = 2.0f;
    Matrix44 viaFactor;
    // Here the determinant itself is passed, not its reciprocal: the 3x3 cofactors 1, 2, 2 divided
    // by 2 give 0.5, 1, 1. Swapping the two meanings would scale the result by 4.
    viaFactor.SetInverse(s2, true, &det);
    EXPECT_TRUE(MatrixNear(viaFactor, Rows({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), 0));
    // The affine path copies the fourth column unchanged.
    Matrix44 odd = affine;
    odd.m[1][3] = 7;
    ia.SetInverse(odd, true, nullptr);
    EXPECT_EQ(ia.m[1][3], 7.0f);
}

TEST(MatrixTest, ProjectionsMapDepthRangeToZeroOne)
{
    Matrix44 p;
    // The arguments are vertical field of view, aspect ratio, near and far. With 90 degrees,
    // m[1][1] is 1 / tan(45 degrees) = 1, and the aspect of 2 halves it for x.
    p.SetPerspectiveFovLH(kMatrixPi / 2, 2.0f, 1.0f, 101.0f);
    EXPECT_FLOAT_EQ(p.m[1][1], 1.0f / float(std::tan(double(kMatrixPi / 4))));
    EXPECT_FLOAT_EQ(p.m[0][0], p.m[1][1] / 2.0f);
    EXPECT_EQ(p.m[2][3], 1.0f);
    EXPECT_EQ(p.m[3][3], 0.0f);
    for (float z : {1.0f, 101.0f}) {
        Vector4 c;
        // m[2][3] = 1 and m[3][3] = 0 make w equal to the view depth z, so depth needs the divide.
        // Near 1 and far 101 give z' = 1.01 * z - 1.01: 0 / 1 = 0 at the near plane and 101 / 101
        // = 1 at the far plane.
        Vector4Transform(c, Vector4(0, 0, z, 1), p);
        EXPECT_NEAR(c.z / c.w, z == 1.0f ? 0.0f : 1.0f, 1e-6f);
    }

    Matrix44 o;
    o.SetOrthographic(800, 600, 10, 110);
    Vector3 v;
    // This point is a corner of the volume: 400 and -300 are half of the 800 by 600 extent and map
    // to 1 and -1, and the far depth 110 maps to 1.
    TransformCoord(v, Vector3(400, -300, 110), o);
    EXPECT_TRUE(VectorNear(v, Vector3(1, -1, 1), 1e-6f));
    TransformCoord(v, Vector3(0, 0, 10), o);
    EXPECT_TRUE(VectorNear(v, Vector3(0, 0, 0), 1e-6f));
    EXPECT_EQ(o.m[3][3], 1.0f);
}

TEST(MatrixTest, LookAtBuildsViewAndDegeneratesToZeroAxes)
{
    Matrix44 v;
    // The target comes first and the eye second. Swapped, the view would sit at (0,0,10) and look
    // down -z.
    v.SetLookAt(Vector3(0, 0, 10), Vector3(0, 0, -5), Vector3(0, 1, 0));
    // Looking down +z from (0,0,-5): the identity rotation, eye at the origin.
    Vector3 p;
    TransformCoord(p, Vector3(0, 0, -5), v);
    EXPECT_TRUE(VectorNear(p, Vector3(0, 0, 0), 0));
    TransformCoord(p, Vector3(1, 2, 0), v);
    // With the identity rotation only the eye is subtracted: (1, 2, 0) - (0, 0, -5) = (1, 2, 5).
    EXPECT_TRUE(VectorNear(p, Vector3(1, 2, 5), 1e-6f));

    // Eye on target: every axis and the translation are zero.
    v.SetLookAt(Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(0, 1, 0));
    EXPECT_TRUE(MatrixNear(v, Rows({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), 0));
    // Up parallel to the view direction: zero x axis (and so zero y axis).
    v.SetLookAt(Vector3(0, 5, 0), Vector3(0, 0, 0), Vector3(0, 1, 0));
    // The view axes are the columns of the matrix: column 0 is x, 1 is y, 2 is z. The cross
    // product of the parallel up and view directions is zero, and normalising keeps it zero
    // instead of making NaN. The z axis stays valid, so m[1][2] is 1.
    EXPECT_EQ(v.m[0][0], 0.0f);
    EXPECT_EQ(v.m[1][0], 0.0f);
    EXPECT_EQ(v.m[2][0], 0.0f);
    EXPECT_EQ(v.m[1][1], 0.0f);
    EXPECT_EQ(v.m[1][2], 1.0f);
}

TEST(QuaternionTest, MatrixRoundTripThroughBothBranches)
{
    Quaternion q;
    q.SetFromMatrix(Matrix44());
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.w, 1.0f);

    Matrix44 rx;
    // A half turn has the diagonal 1, -1, -1, so w is about 0 and cannot be the divisor for the
    // other components. The conversion has to start from the largest diagonal element instead.
    rx.SetRotationX(kMatrixPi);
    q.SetFromMatrix(rx);
    EXPECT_FLOAT_EQ(q.x, 1.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_NEAR(q.w, 0.0f, 1e-7f);
    Matrix44 back;
    back.SetRotationQuaternion(q);
    EXPECT_TRUE(MatrixNear(back, rx, 1e-6f));

    // Angles near pi about each axis and mixed ones reach every branch.
    const float angles[][3] = {{0, kMatrixPi, 0}, {0, 0, kMatrixPi}, {0.1f, 3.0f, 0.2f}, {2.9f, 0.1f, 0.3f},
                               {0.2f, 0.1f, 3.1f}, {0.3f, -0.6f, 1.9f}, {-2.5f, 1.2f, 0.4f}};
    for (const auto& a : angles) {
        Matrix44 m;
        m.SetRotationXYZ(a[0], a[1], a[2]);
        q.SetFromMatrix(m);
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
        back.SetRotationQuaternion(q);
        // Matrices are compared rather than quaternions, because q and -q describe the same
        // rotation and the conversion may return either.
        EXPECT_TRUE(MatrixNear(back, m, 1e-5f)) << a[0] << " " << a[1] << " " << a[2];
    }
}

TEST(QuaternionTest, HamiltonProductOrder)
{
    const Quaternion i(1, 0, 0, 0), j(0, 1, 0, 0);
    const Quaternion k = i * j;
    EXPECT_EQ(k.z, 1.0f);
    EXPECT_EQ((j * i).z, -1.0f);
    // With row vectors, M(a * b) = M(b) * M(a): b turns first.
    const Quaternion a(0.1f, 0.2f, 0.3f, Sqrt(1 - 0.14f)), b(-0.5f, 0.1f, 0.2f, Sqrt(1 - 0.3f));
    Matrix44 ma, mb, mab;
    ma.SetRotationQuaternion(a);
    mb.SetRotationQuaternion(b);
    mab.SetRotationQuaternion(a * b);
    EXPECT_TRUE(MatrixNear(mab, mb * ma, 1e-6f));
}

TEST(Matrix33Test, TransposedProductsAndColumnTransform)
{
    Matrix33 a, b;
    const float av[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
    // b is not symmetric, so forgetting its transpose shows: element [0][0] of a times the
    // transpose is 2 * 1 = 2, while the plain product has 2 * -1 = -2.
    const float bv[9] = {0, 1, 0, -1, 0, 0, 0, 0, 2};
    for (int i = 0; i < 9; ++i) {
        a.m[i / 3][i % 3] = av[i];
        b.m[i / 3][i % 3] = bv[i];
    }
    Matrix33 r;
    a.MulTransposed(r, b);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(r.m[i][j], a.m[i][0] * b.m[j][0] + a.m[i][1] * b.m[j][1] + a.m[i][2] * b.m[j][2]);
    EXPECT_EQ(r.m[0][0], 2.0f);
    EXPECT_EQ(r.m[0][1], -1.0f);
    EXPECT_EQ(r.m[2][2], 20.0f);

    // Starting from a filled matrix shows that the fourth row and column are overwritten too;
    // m[3][0], m[3][3] and m[0][3] held 1, 2 and 0.5.
    Matrix44 m = General();
    a.MulTransposedTo44(m, b);
    EXPECT_EQ(m.m[2][2], 20.0f);
    EXPECT_EQ(m.m[3][0], 0.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);
    EXPECT_EQ(m.m[0][3], 0.0f);

    Vector3 v;
    // Matrix33 multiplies a column vector, unlike the row-vector Matrix44 calls: the rows give 1 -
    // 3, 4 - 6 and 7 - 10. As a row vector the result would be (-6, -6, -7).
    a.Transform(v, Vector3(1, 0, -1));
    EXPECT_TRUE(VectorNear(v, Vector3(-2, -2, -3), 0));
}

} // namespace
