// General 4x4 matrices against glm: products, element-wise arithmetic, LU
// inverses (with pivoting, singular and badly scaled matrices), projective
// transforms, look-at matrices and the decomposition with shear (glm's
// decompose runs the same Gram-Schmidt steps); degenerate matrices decompose
// into finite parts with the sign written.

#include "FbxMathGlm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace FbxMathTest;

namespace {

// Fills the elements row by row: value 4 * row + column lands at (row, column), so values 12 to 14
// are the translation of an affine matrix. The list must not exceed sixteen values, as the loop
// has no bound of its own.
FbxMatrix4x4 M4Rows(std::initializer_list<double> e)
{
    FbxMatrix4x4 m;
    int i = 0;
    for (double v : e) m.GetData()[i++] = v;
    return m;
}

// General matrices: affine, projective, and ones whose LU needs row swaps.
const std::vector<FbxMatrix4x4> kM4General = {
        M4Rows({1, 2, 3, 0, -1, 4, 0.5, 0, 2, -3, 1, 0, 5, 6, 7, 1}),
        M4Rows({0.3, -1.2, 2.5, 0.1, 4, 0.7, -0.6, 0.2, -2, 1.1, 0.9, -0.3, 1.5, -2.5, 3.5, 2}),
        M4Rows({0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1}),
        M4Rows({0, 0, 2, 1, 3, 0, 0, 0, 0, -1, 0, 2, 1, 0, 0, 5}),
        M4Rows({1e-3, 7, -2, 0.5, 3, 1e-4, 6, -1, -5, 2, 1e-5, 4, 0.25, -8, 9, 1e-6}),
        FbxMatrix4x4(FbxVec4d(4, -3, 2), FbxVec4d(33, -66, 99), FbxVec4d(-1, 2, 0.5)),
};

::testing::AssertionResult M4SameRelative(const FbxMatrix4x4& actual, const glm::dmat4& expected, double tolerance)
{
    // The tolerance grows with the largest expected element but does not shrink below the given
    // one: with 1e-10, a largest element of 200 allows 2e-8, and one of 0.1 still allows 1e-10.
    double largest = 0;
    for (int e = 0; e < 16; ++e) largest = std::max(largest, std::fabs(glm::value_ptr(expected)[e]));
    return SameMatrix(actual, expected, tolerance * std::max(1.0, largest));
}

} // namespace

TEST(FbxMatrix4x4, ProductsAndArithmeticMatchGlm)
{
    for (size_t i = 0; i < kM4General.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "matrix " << i);
        const FbxMatrix4x4& a = kM4General[i];
        // Each matrix is paired with its successor, and the last one wraps round to the first.
        const FbxMatrix4x4& b = kM4General[(i + 1) % kM4General.size()];
        const glm::dmat4 ga = ToGlm(a), gb = ToGlm(b);
        // The glm copies are the transposes, so ga * gb is the transpose of the row-vector product
        // B . A. Multiply therefore has to apply b before a.
        EXPECT_TRUE(SameMatrix(a.Multiply(b), ga * gb));
        FbxMatrix4x4 assigned = a;
        assigned.MultiplyAssign(b);
        EXPECT_TRUE(SameMatrix(assigned, ga * gb));
        // Tolerance 0 is fair here: each element takes one rounded operation, the same one in both
        // libraries.
        EXPECT_TRUE(SameMatrix(a + b, ga + gb, 0));
        EXPECT_TRUE(SameMatrix(a - b, ga - gb, 0));
        FbxMatrix4x4 sum = a;
        sum += b;
        sum -= a;
        // Adding a and taking it away again rounds twice, so b may come back with a tiny error.
        EXPECT_TRUE(SameMatrix(sum, gb, 1e-15));
        EXPECT_TRUE(SameMatrix(a.MultiplyScalar(-2.5), ga * -2.5, 0));
        EXPECT_TRUE(SameMatrix(a.Negated(), -ga, 0));
        EXPECT_TRUE(SameMatrix(a.Transposed(), glm::transpose(ga), 0));
        // Only the upper left 3x3 block counts, which dmat3 cuts out of ga; transposing it does
        // not change the determinant.
        EXPECT_NEAR(a.Determinant3x3(), glm::determinant(glm::dmat3(ga)), 1e-12);
    }
    // A quarter turn about Z and a move by (1, 0, 0): the argument acts first.
    const FbxMatrix4x4 turn(FbxVec4d(0, 0, 0), FbxVec4d(0, 0, 90), FbxVec4d(1, 1, 1));
    const FbxMatrix4x4 move(FbxVec4d(1, 0, 0), FbxVec4d(0, 0, 0), FbxVec4d(1, 1, 1));
    // The move takes the origin to (1, 0, 0), then the turn takes that to (0, 1, 0).
    EXPECT_TRUE(SameVec(turn.Multiply(move).TransformPointProjective({0, 0, 0}), {0, 1, 0, 1}, 1e-15, 4));
    // With the roles swapped the turn leaves the origin where it is, and only the move shows.
    EXPECT_TRUE(SameVec(move.Multiply(turn).TransformPointProjective({0, 0, 0}), {1, 0, 0, 1}, 1e-15, 4));
}

// Covers ordinary inverses, the identity returned for singular input, and very small pivots that
// must still count as invertible.
TEST(FbxMatrix4x4, InversesMatchGlm)
{
    for (size_t i = 0; i < kM4General.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "matrix " << i);
        const FbxMatrix4x4& m = kM4General[i];
        const FbxMatrix4x4 inverse = m.Inverse();
        EXPECT_TRUE(M4SameRelative(inverse, glm::inverse(ToGlm(m)), 1e-10));
        // Checks the inverse by its definition too, so the result does not rest on glm's inverse
        // alone.
        EXPECT_TRUE(M4SameRelative(m.Multiply(inverse), glm::dmat4(1.0), 1e-10));
    }
    // A pivot of exactly 0: the identity.
    const FbxMatrix4x4 singular[] = {
            M4Rows({1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 9, 1, 2, 3}),
            M4Rows({1, 2, 3, 4, 1, 2, 3, 4, 0, 0, 1, 0, 0, 0, 0, 1}),
            M4Rows({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
    };
    // The inputs are a zero row, two equal rows that cancel during elimination, and all zeros.
    // Compare returns 0 for equality, and tolerance 0 demands the exact identity.
    for (const FbxMatrix4x4& m : singular) EXPECT_EQ(m.Inverse().Compare(FbxMatrix4x4(), 0), 0);
    // No tolerance: a tiny scaling still inverts.
    const FbxMatrix4x4 tiny(FbxVec4d(0, 0, 0), FbxVec4d(0, 0, 0), FbxVec4d(1e-12, 1e-12, 1e-12));
    const FbxMatrix4x4 huge(FbxVec4d(0, 0, 0), FbxVec4d(0, 0, 0), FbxVec4d(1e12, 1e12, 1e12));
    // The determinant is only 1e-36, which a threshold for singular matrices would reject. The
    // bound looks wide but is relative to 1e12: neighbouring doubles there lie about 1.2e-4 apart,
    // so 1e-3 is roughly eight steps.
    EXPECT_TRUE(SameElements(tiny.Inverse().GetDataConst(), huge.GetDataConst(), 1e-3));
}

TEST(FbxMatrix4x4, ProjectiveTransformsMatchGlmAndStayFiniteAtInfinity)
{
    const glm::dmat4 perspective = glm::perspective(1.0, 1.5, 0.1, 100.0);
    // The two general matrices have a filled last column, so w depends on the point there as well.
    const FbxMatrix4x4 matrices[] = {FromGlm(perspective), kM4General[1], kM4General[4]};
    // Under the perspective matrix w is -z: the first three points lie in front of the camera, and
    // the last, with z = 2, lies behind it and is divided by -2.
    const FbxVec4d points[] = {{0, 0, -1}, {1, 2, -5}, {-3, 0.5, -50}, {4, -4, 2}};
    for (const FbxMatrix4x4& m : matrices)
        for (const FbxVec4d& p : points) {
            // glm's product leaves w undivided, so the expected point is divided by hand below.
            const glm::dvec4 g = ToGlm(m) * glm::dvec4(p.x, p.y, p.z, 1.0);
            EXPECT_TRUE(SameVec(m.TransformPointProjective(p), {g.x / g.w, g.y / g.w, g.z / g.w, 1}, 1e-12, 4));
        }
    // A point on the camera plane goes to infinity: its undivided coordinates
    // come back with w = 0 instead of infinities.
    const FbxMatrix4x4 camera = FromGlm(perspective);
    // z = 0 makes w = -z exactly 0, where dividing would give infinities.
    const FbxVec4d atInfinity = camera.TransformPointProjective({1, 2, 0});
    EXPECT_TRUE(AllFinite(atInfinity));
    const glm::dvec4 g = perspective * glm::dvec4(1, 2, 0, 1);
    // The expected x, y and z are glm's values before any division.
    EXPECT_TRUE(SameVec(atInfinity, {g.x, g.y, g.z, 0}, 1e-12, 4));
}

TEST(FbxMatrix4x4, LookAtMatricesMatchGlm)
{
    FbxMatrix4x4 view;
    view.SetLookAtTarget({0, 0, 5}, {0, 0, 0}, {0, 1, 0});
    // The eye becomes the origin of the view space.
    EXPECT_TRUE(SameVec(view.TransformPointProjective({0, 0, 5}), {0, 0, 0, 1}, 1e-15, 4));
    // The target lies 5 units from the eye and lands on the positive z axis; glm's view would put
    // it at z = -5.
    EXPECT_TRUE(SameVec(view.TransformPointProjective({0, 0, 0}), {0, 0, 5, 1}, 1e-15, 4));

    struct LookCase {
        FbxVec4d eye;
        FbxVec4d target;
        FbxVec4d up;
    };
    // The up vectors are not perpendicular to the view directions, and the last is not of unit
    // length either, so the axes must be made orthonormal by the calls under test.
    const LookCase cases[] = {{{1, 2, 3}, {-4, 0.5, 2}, {0, 1, 0}},
                              {{0, 10, 0}, {1, 0, 1}, {0, 0, 1}},
                              {{-3, -3, 7}, {2, 2, 2}, {1, 1, 0}}};
    for (const LookCase& c : cases) {
        // The view looks along +f where glm's looks along -f and its side
        // axis is glm's negated: the two differ by a half turn about y.
        const glm::dmat4 flip = glm::scale(glm::dmat4(1.0), glm::dvec3(-1, 1, -1));
        // Standing on the left, flip acts after lookAt, on view coordinates: x and z change sign
        // while the eye stays at the origin.
        const glm::dmat4 expected =
                flip
                * glm::lookAt(glm::dvec3(c.eye.x, c.eye.y, c.eye.z), glm::dvec3(c.target.x, c.target.y, c.target.z),
                              glm::dvec3(c.up.x, c.up.y, c.up.z));
        FbxMatrix4x4 at;
        at.SetLookAtTarget(c.eye, c.target, c.up);
        EXPECT_TRUE(SameMatrix(at, expected));
        FbxMatrix4x4 direction;
        direction.SetLookDirection(c.eye, c.target - c.eye, c.up);
        // Passing target - eye must give the very same elements as passing the target, hence
        // tolerance 0.
        EXPECT_EQ(direction.Compare(at, 0), 0);
        FbxMatrix4x4 reversed;
        // The vector points from the target back to the eye, and the resulting view must still
        // look at the target.
        reversed.SetLookDirectionReversed(c.eye, c.eye - c.target, c.up);
        EXPECT_TRUE(SameMatrix(reversed, expected));
        FbxMatrix4x4 from;
        // The eye still maps to the origin, but the target now falls on the negative z axis.
        from.SetLookFromTarget(c.eye, c.target, c.up);
        // Looking from the target turns the view half about its up axis.
        EXPECT_TRUE(SameMatrix(from, flip * ToGlm(at)));
    }
    // A direction along the up vector gives zero side and up axes, not NaNs.
    FbxMatrix4x4 parallel;
    // The cross product of direction and up is zero here, so normalising it without a check would
    // compute 0 / 0.
    parallel.SetLookDirection({1, 1, 1}, {0, 2, 0}, {0, 1, 0});
    EXPECT_TRUE(AllFinite(parallel.GetDataConst(), 16));
}

TEST(FbxMatrix4x4, DecompositionWithShearMatchesGlm)
{
    // Affine matrices with shear, reflections and unequal scalings.
    const FbxMatrix4x4 matrices[] = {
            FbxMatrix4x4(FbxVec4d(1, 2, 3), FbxVec4d(0, 0, 0), FbxVec4d(2, 3, 4)),
            FbxMatrix4x4(FbxVec4d(1, 2, 3), FbxVec4d(0, 0, 0), FbxVec4d(-2, 3, 4)),
            M4Rows({1, 2, 3, 0, -1, 4, 0.5, 0, 2, -3, 1, 0, 5, 6, 7, 1}),
            M4Rows({2, 0, 0, 0, 1.5, 1, 0, 0, -0.5, 0.25, 3, 0, 0, 0, 0, 1}),
            M4Rows({0.2, -1, 0.7, 0, 3, 0.1, 0.4, 0, 0.3, 0.6, -2, 0, -1, -2, -3, 1}),
            FbxMatrix4x4(FbxVec4d(0, 1, 0), FbxVec4d(30, 60, 90), FbxVec4d(1, -1, 5))
                    .Multiply(M4Rows({1, 0.4, -0.3, 0, 0, 1, 0.8, 0, 0, 0, 1, 0, 0, 0, 0, 1})),
    };
    for (size_t i = 0; i < std::size(matrices); ++i) {
        SCOPED_TRACE(testing::Message() << "matrix " << i);
        const FbxMatrix4x4& m = matrices[i];
        FbxVec4d t, s, shear;
        FbxAffineMatrix rotation;
        double sign = 0;
        // The reflection is returned in sign, apart from the scaling. For the scaling (-2, 3, 4)
        // the result is s = (2, 3, 4) with sign -1, where glm negates all three scalings and
        // reports (-2, -3, -4).
        m.DecomposeElements(t, rotation, s, shear, sign);

        glm::dvec3 gScale, gTranslation, gSkew;
        glm::dquat gOrientation;
        glm::dvec4 gPerspective;
        // glm's decompose returns false for a singular matrix, and the comparisons below would
        // then read unset values, so the test stops here.
        ASSERT_TRUE(glm::decompose(ToGlm(m), gScale, gOrientation, gTranslation, gSkew, gPerspective));
        EXPECT_TRUE(SameVec(t, {gTranslation.x, gTranslation.y, gTranslation.z, 1}, 0, 4));
        EXPECT_EQ(sign, gScale.x < 0 ? -1 : 1);
        // Multiplying by sign undoes glm's negation of the three scalings.
        EXPECT_TRUE(SameVec(s, {sign * gScale.x, sign * gScale.y, sign * gScale.z}, 1e-12));
        // The two store the shears in opposite order: glm's z is the xy shear, its y the xz shear
        // and its x the yz shear.
        EXPECT_TRUE(SameVec(shear, {gSkew.z, gSkew.y, gSkew.x}, 1e-12));
        // gRotation[row] is a glm column, which corresponds to an FBX row because the memory
        // layout is shared.
        const glm::dmat3 gRotation = glm::mat3_cast(gOrientation);
        for (int row = 0; row < 3; ++row)
            EXPECT_TRUE(SameVec(rotation.RowAt(row), {gRotation[row].x, gRotation[row].y, gRotation[row].z}, 1e-12));
        EXPECT_TRUE(SameVec(rotation.RowAt(3), {0, 0, 0, 1}, 0, 4));

        // Scaling and shear times the signed rotation give back the 3x3 part.
        const FbxVec4d r0 = rotation.RowAt(0) * sign, r1 = rotation.RowAt(1) * sign, r2 = rotation.RowAt(2) * sign;
        // Take matrix 3, whose rows start (2, 0, 0), (1.5, 1, 0), (-0.5, 0.25, 3). It gives s =
        // (2, 1, 3) and shear = (1.5, -1/6, 1/12), as each shear is divided by the scaling of its
        // own row. The third row is then (-1/6, 1/12, 1) * 3 = (-0.5, 0.25, 3).
        EXPECT_TRUE(SameVec(r0 * s.x, m.RowAt(0), 1e-12));
        EXPECT_TRUE(SameVec((r0 * shear.x + r1) * s.y, m.RowAt(1), 1e-12));
        EXPECT_TRUE(SameVec((r0 * shear.y + r1 * shear.z + r2) * s.z, m.RowAt(2), 1e-12));

        FbxQuat q;
        FbxVec4d euler;
        m.GetElementsQuaternion(t, q, s, shear, sign);
        // The quaternion's overall sign is free, so this compares rotations and not components.
        EXPECT_TRUE(SameRotation(q, FromGlm(gOrientation), 1e-12));
        m.GetElementsEuler(t, euler, s, shear, sign);
        FbxAffineMatrix fromEuler;
        fromEuler.SetRotationPartFromEuler(euler);
        // Different angles can describe one rotation, so the angles are judged by the matrix they
        // rebuild. All sixteen elements are compared, which also requires the rest of fromEuler to
        // be the identity.
        EXPECT_TRUE(SameMatrix(fromEuler, glm::dmat4(gRotation), 1e-12));
    }
}

TEST(FbxMatrix4x4, DegenerateDecompositionsAreFiniteWithTheSignWritten)
{
    // A zero row in each position, rows that are multiples of the first (2 and -3 times), an
    // all-zero 3x3 part, and a zero scaling beside a negative one.
    const FbxMatrix4x4 degenerate[] = {
            M4Rows({0, 0, 0, 0, 1, 2, 3, 0, -1, 0.5, 2, 0, 4, 5, 6, 1}),
            M4Rows({1, 2, 3, 0, 0, 0, 0, 0, -1, 0.5, 2, 0, 4, 5, 6, 1}),
            M4Rows({1, 2, 3, 0, -1, 0.5, 2, 0, 0, 0, 0, 0, 4, 5, 6, 1}),
            M4Rows({1, 2, 3, 0, 2, 4, 6, 0, 0, 1, 0, 0, 0, 0, 0, 1}),
            M4Rows({1, 2, 3, 0, 0, 1, 0, 0, -3, -6, -9, 0, 0, 0, 0, 1}),
            M4Rows({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}),
            FbxMatrix4x4(FbxVec4d(1, 2, 3), FbxVec4d(10, 20, 30), FbxVec4d(0, -2, 3)),
    };
    for (size_t i = 0; i < std::size(degenerate); ++i) {
        SCOPED_TRACE(testing::Message() << "matrix " << i);
        const FbxMatrix4x4& m = degenerate[i];
        FbxVec4d t, s, shear, euler;
        FbxAffineMatrix rotation;
        FbxQuat q;
        // Starting from NaN exposes a call that leaves sign unwritten, because NaN does not equal
        // 1.
        double sign = std::numeric_limits<double>::quiet_NaN();
        m.DecomposeElements(t, rotation, s, shear, sign);
        // A collapsed matrix has no handedness, so sign is 1 even with the scaling (0, -2, 3).
        EXPECT_EQ(sign, 1);
        EXPECT_TRUE(AllFinite(s) && AllFinite(shear) && AllFinite(rotation.GetDataConst(), 16));
        // The lost axis must show as an exact 0. For proportional rows, the subtraction can leave
        // a rounding residue that would fail here.
        EXPECT_TRUE(s.x == 0 || s.y == 0 || s.z == 0);

        // Set back to NaN so that the value written by DecomposeElements cannot satisfy the next
        // check.
        sign = std::numeric_limits<double>::quiet_NaN();
        m.GetElementsQuaternion(t, q, s, shear, sign);
        EXPECT_EQ(sign, 1);
        EXPECT_TRUE(AllFinite(q.GetBuffer(), 4));
        m.GetElementsEuler(t, euler, s, shear, sign);
        EXPECT_TRUE(AllFinite(euler));
    }
}

TEST(FbxMatrix4x4, ComparisonsConstructionAndElementAccess)
{
    const FbxMatrix4x4& m = kM4General[1];
    FbxMatrix4x4 near = m;
    for (int e = 0; e < 16; ++e) near.GetData()[e] += 1e-7;
    // operator== has a tolerance of its own: a shift of 1e-7 in every element passes, and the 1e-5
    // added to one element below does not.
    EXPECT_TRUE(near == m);
    // With tolerance 0, Compare also orders the matrices: 1 when the left one is larger, -1 when
    // it is smaller.
    EXPECT_EQ(near.Compare(m, 0), 1);
    EXPECT_EQ(m.Compare(near, 0), -1);
    near.SetElement(3, 2, near.ElementAt(3, 2) + 1e-5);
    EXPECT_TRUE(near != m);
    FbxMatrix4x4 nan = m;
    nan.SetElement(0, 0, std::numeric_limits<double>::quiet_NaN());
    // Every comparison with NaN is false, so a check that only looks for differences above a
    // tolerance would call these equal.
    EXPECT_TRUE(nan != m);

    const FbxAffineMatrix affine(FbxVec4d(1, 2, 3), FbxVec4d(10, 20, 30), FbxVec4d(1, 2, 3));
    const FbxMatrix4x4 fromAffine(affine);
    EXPECT_EQ(fromAffine.CompareAffine(affine, 0), 0);
    EXPECT_TRUE(fromAffine.EqualsAffine(affine));
    EXPECT_TRUE(m.DiffersFromAffine(affine));
    // Building from the same translation, angles and scaling must match the affine matrix exactly,
    // not just within a tolerance.
    EXPECT_EQ(FbxMatrix4x4(FbxVec4d(1, 2, 3), FbxVec4d(10, 20, 30), FbxVec4d(1, 2, 3)).CompareAffine(affine, 0), 0);
    const FbxQuat q = FbxQuat::ConstructAxisAngle({1, 2, 3}, 40);
    FbxMatrix4x4 tqs;
    tqs.SetTQS({1, 2, 3}, q, {1, 2, 3});
    // The setter, the affine constructor and the 4x4 constructor below must agree to the last bit
    // for the same translation, quaternion and scaling.
    EXPECT_EQ(tqs.CompareAffine(FbxAffineMatrix({1, 2, 3}, q, {1, 2, 3}), 0), 0);
    EXPECT_EQ(FbxMatrix4x4(FbxVec4d(1, 2, 3), q, FbxVec4d(1, 2, 3)).Compare(tqs, 0), 0);

    FbxMatrix4x4 columns;
    // Column 3 and row 0 share the element (0, 3). The row is written last, so its 8 replaces the
    // 1 and the column reads back as (8, 2, 3, 4).
    columns.AssignColumn(3, {1, 2, 3, 4});
    columns.AssignRow(0, {5, 6, 7, 8});
    EXPECT_TRUE(SameVec(columns.ColumnAt(3), {8, 2, 3, 4}, 0, 4));
    EXPECT_TRUE(SameVec(columns.RowAt(0), {5, 6, 7, 8}, 0, 4));
    columns.AssignIdentity();
    // The default constructor is expected to give the identity as well, which the singular
    // inverses above also rely on.
    EXPECT_EQ(columns.Compare(FbxMatrix4x4(), 0), 0);
}
