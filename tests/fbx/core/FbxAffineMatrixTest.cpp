// Affine matrices against glm: composition from translation, Euler rotation
// or quaternion and scaling, decomposition and the setters built on it, the
// six rotation orders, quaternion conversion, products, inverses, slerp and
// comparison; matrices with zero-scale axes decompose into finite parts that
// recompose the matrix.

#include "FbxMathGlm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace FbxMathTest;

namespace {

struct AffineTrsRow {
    FbxVec4d t;
    FbxVec4d r;
    FbxVec4d s;
};

// Counting from 0, row 5 scales by (-1, 1, 1) and row 7 by (-1, -2, -3), so both mirror; row 6 has
// two negative factors, and its product 24 is positive. No factor is zero, since
// ProductsAndInversesMatchGlm inverts every row, and no y angle reaches 90 degrees, where the
// Euler angles would lock.
const std::vector<AffineTrsRow> kAffineTrsRows = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},         {{1, 2, 3}, {0, 0, 90}, {2, 2, 2}},
        {{-4, 5, 0.5}, {30, 40, 50}, {1, 2, 3}},   {{0, 0, 0}, {-120, 35, 170}, {0.5, 0.25, 4}},
        {{7, -8, 9}, {179, -89, -179}, {3, 1, 1}}, {{0.1, 0.2, 0.3}, {45, 0, -45}, {-1, 1, 1}},
        {{2, 0, -2}, {10, 20, 30}, {-2, -3, 4}},   {{1, 1, 1}, {-60, 75, 15}, {-1, -2, -3}},
};

glm::dmat4 AffineGlmTrs(const AffineTrsRow& row)
{
    // Row-vector XYZ order (about X first) is the column-vector product Z.Y.X.
    return glm::translate(glm::dmat4(1.0), glm::dvec3(row.t.x, row.t.y, row.t.z))
           * glm::eulerAngleZYX(row.r.z * kDegree, row.r.y * kDegree, row.r.x * kDegree)
           * glm::scale(glm::dmat4(1.0), glm::dvec3(row.s.x, row.s.y, row.s.z));
}

glm::dmat4 AffineGlmRotation(const FbxVec4d& r)
{
    return glm::eulerAngleZYX(r.z * kDegree, r.y * kDegree, r.x * kDegree);
}

} // namespace

TEST(FbxAffineMatrix, CompositionMatchesGlm)
{
    for (const AffineTrsRow& row : kAffineTrsRows) {
        SCOPED_TRACE(testing::Message() << "rotation " << row.r.x << " " << row.r.y << " " << row.r.z);
        const glm::dmat4 expected = AffineGlmTrs(row);
        const FbxAffineMatrix trs(row.t, row.r, row.s);
        EXPECT_TRUE(SameMatrix(trs, expected));

        FbxAffineMatrix assigned;
        assigned.AssignTRS(row.t, row.r, row.s);
        EXPECT_TRUE(SameMatrix(assigned, expected));

        // The same rotation as a quaternion.
        const FbxQuat q = FromGlm(glm::quat_cast(AffineGlmRotation(row.r)));
        EXPECT_TRUE(SameMatrix(FbxAffineMatrix(row.t, q, row.s), expected));
        // Starts with scaling 5 so that a SetTQS which multiplied into the old axes instead of
        // replacing them would miss the expected matrix.
        FbxAffineMatrix tqs(row.t, row.r, {5, 5, 5});
        tqs.SetTQS(row.t, q, row.s);
        EXPECT_TRUE(SameMatrix(tqs, expected, 1e-9));

        // The w of 7 takes no part in the transform: glm gets 1 in its place, so the translation
        // counts once, and the result is expected to carry the 7 through unchanged.
        const FbxVec4d p(0.5, -2, 3, 7);
        const glm::dvec4 moved = expected * glm::dvec4(p.x, p.y, p.z, 1.0);
        EXPECT_TRUE(SameVec(trs.TransformPoint(p), {moved.x, moved.y, moved.z, 7}, 1e-12, 4));
    }
    // Translation (1, 2, 3), a quarter turn about Z, scaling 2: (1, 0, 0) goes to (1, 4, 3).
    const FbxAffineMatrix m({1, 2, 3}, {0, 0, 90}, {2, 2, 2});
    // The point scales to (2, 0, 0), turns to (0, 2, 0) and moves by (1, 2, 3) to (1, 4, 3). Its w
    // of 0 doesn't suppress the translation, unlike in a plain 4x4 product.
    EXPECT_TRUE(SameVec(m.TransformPoint({1, 0, 0, 0}), {1, 4, 3, 0}, 1e-12, 4));
}

TEST(FbxAffineMatrix, DecompositionRecomposesAndSettersKeepTheOtherParts)
{
    for (const AffineTrsRow& row : kAffineTrsRows) {
        SCOPED_TRACE(testing::Message() << "rotation " << row.r.x << " " << row.r.y << " " << row.r.z);
        const FbxAffineMatrix m(row.t, row.r, row.s);
        const FbxVec4d t = m.GetTranslation();
        const FbxVec4d s = m.GetScaling();
        const FbxVec4d r = m.GetRotationEuler();
        EXPECT_TRUE(SameVec(t, {row.t.x, row.t.y, row.t.z, 0}, 0, 4));
        // A reflection's sign goes to all three axes.
        const double sign = row.s.x * row.s.y * row.s.z < 0 ? -1 : 1;
        // Scaling (-1, 1, 1) has product -1 and is read as (-1, -1, -1). Scaling (-2, -3, 4) has
        // product 24 and is read as (2, 3, 4): its two minus signs amount to a half turn about z,
        // which ends up in the rotation.
        EXPECT_TRUE(
                SameVec(s, {sign * std::fabs(row.s.x), sign * std::fabs(row.s.y), sign * std::fabs(row.s.z)}, 1e-12));
        EXPECT_TRUE(SameMatrix(FbxAffineMatrix(t, r, s), m, 1e-12));
        EXPECT_EQ(m.HasPositiveDeterminant(), sign > 0);

        // The quaternion of the rotation without its scaling.
        FbxAffineMatrix pure;
        pure.SetRotationPartFromEuler(r);
        EXPECT_TRUE(SameRotation(m.GetQuaternion(), FromGlm(glm::quat_cast(ToGlm(pure))), 1e-12));

        // Each setter replaces its part and keeps the others.
        FbxAffineMatrix moved = m;
        // The expected matrices from here on use t, r and s as read, not the row's own values.
        // Mixing row.s with r would give a different matrix wherever the row has negative factors.
        moved.SetTranslation({9, 8, 7});
        EXPECT_TRUE(SameMatrix(moved, FbxAffineMatrix({9, 8, 7}, r, s), 1e-12));
        FbxAffineMatrix scaled = m;
        scaled.SetScaling({1, 2, 3});
        EXPECT_TRUE(SameMatrix(scaled, FbxAffineMatrix(t, r, {1, 2, 3}), 1e-12));
        FbxAffineMatrix turned = m;
        turned.SetRotationEuler({5, 6, 7});
        EXPECT_TRUE(SameMatrix(turned, FbxAffineMatrix(t, {5, 6, 7}, s), 1e-12));
        FbxAffineMatrix byQuaternion = m;
        byQuaternion.SetRotationQuaternion(FbxQuat::ConstructAxisAngle({0, 1, 0}, 30));
        EXPECT_TRUE(SameMatrix(byQuaternion, FbxAffineMatrix(t, {0, 30, 0}, s), 1e-12));
    }
}

TEST(FbxAffineMatrix, GimbalLockPutsTheTurnOnTheFirstAxis)
{
    // At y = 90 only x - z is defined: it is read back on x, z = 0.
    const FbxAffineMatrix m({0, 0, 0}, {10, 90, 20}, {1, 1, 1});
    EXPECT_TRUE(SameVec(m.GetRotationEuler(), {-10, 90, 0}, 1e-9));
    EXPECT_TRUE(SameMatrix(FbxAffineMatrix({0, 0, 0}, m.GetRotationEuler(), {1, 1, 1}), m, 1e-9));
    // At y = -90 it is the sum x + z that stays defined, here 55. Matrices are compared rather
    // than angles, so the test doesn't fix how that sum is split between the two axes.
    const FbxAffineMatrix down({0, 0, 0}, {40, -90, 15}, {1, 1, 1});
    EXPECT_TRUE(SameMatrix(FbxAffineMatrix({0, 0, 0}, down.GetRotationEuler(), {1, 1, 1}), down, 1e-9));
}

// The threshold is a global setting that takes effect when angles are read: m is built once,
// before the loop, and gives different angles as the setting changes.
TEST(FbxAffineMatrix, TheGimbalThresholdDecidesWhereTheLockBegins)
{
    // y = 89.99 leaves the first row's (x, y) pair 1.7e-4 long: above the
    // initial 2^-19 the angles read back as set; with a threshold above that
    // length the turn goes onto x, which rebuilds the rotation only to the
    // pair's length.
    EXPECT_EQ(Tessarine::fbx::GetEulerGimbalThreshold(), Tessarine::fbx::kDefaultEulerGimbalThreshold);
    const FbxAffineMatrix m({0, 0, 0}, {10, 89.99, 20}, {1, 1, 1});
    // The third case repeats the first to show that lowering the threshold brings the exact angles
    // back. The middle case has wide tolerances because treating a pair 1.7e-4 long as zero shifts
    // elements by about that much, which 1e-3 covers.
    const struct {
        double threshold;
        FbxVec4d expected;
        double angleTolerance, elementTolerance;
    } cases[] = {{0x1p-19, {10, 89.99, 20}, 1e-9, 1e-12},
                 {1e-3, {-10, 89.99, 0}, 0.05, 1e-3},
                 {0x1p-19, {10, 89.99, 20}, 1e-9, 1e-12}};
    for (const auto& c : cases) {
        Tessarine::fbx::SetEulerGimbalThreshold(c.threshold);
        const FbxVec4d euler = m.GetRotationEuler();
        EXPECT_TRUE(SameVec(euler, c.expected, c.angleTolerance))
                << c.threshold << ": " << euler.x << ", " << euler.y << ", " << euler.z;
        EXPECT_TRUE(SameMatrix(FbxAffineMatrix({0, 0, 0}, euler, {1, 1, 1}), m, c.elementTolerance)) << c.threshold;
    }
    // Puts the global back for later tests in the same process. The loop uses EXPECT, which
    // carries on after a failed check, so a mismatch above doesn't skip this line.
    Tessarine::fbx::SetEulerGimbalThreshold(Tessarine::fbx::kDefaultEulerGimbalThreshold);
}

TEST(FbxAffineMatrix, SixRotationOrdersMatchGlm)
{
    // Order n turns about its first axis first, by the angle given first: as
    // column-vector products, the axes and angles in reverse.
    const auto glmOrdered = [](int order, const FbxVec4d& e) {
        // The components of e count turns, not axes. Order 5 with (10, 20, 30) turns 10 degrees
        // about z, then 20 about y, then 30 about x, which as a column-vector product is X.Y.Z
        // with the angles reversed.
        const double first = e.x * kDegree, second = e.y * kDegree, third = e.z * kDegree;
        switch (order) {
        case 1:
            return glm::eulerAngleYZX(third, second, first);
        case 2:
            return glm::eulerAngleXZY(third, second, first);
        case 3:
            return glm::eulerAngleZXY(third, second, first);
        case 4:
            return glm::eulerAngleYXZ(third, second, first);
        case 5:
            return glm::eulerAngleXYZ(third, second, first);
        default:
            return glm::eulerAngleZYX(third, second, first);
        }
    };
    // Each middle angle lies strictly between -90 and 90, the closest being -89, so the angles
    // that were set are the ones read back in every order.
    const FbxVec4d angles[] = {{10, 20, 30}, {-75, 60, 145}, {170, -45, -100}, {0, 0, 0}, {33, -89, 2}};
    for (int order = -1; order <= 6; ++order)
        for (const FbxVec4d& e : angles) {
            SCOPED_TRACE(testing::Message() << "order " << order << " angles " << e.x << " " << e.y << " " << e.z);
            const int taken = (order < 0 || order > 5) ? 0 : order;
            // The translation and scaling given here are there to be lost: the expected matrix is
            // a bare rotation, so SetRotationOrdered has to overwrite both. SetRotationEuler, by
            // contrast, keeps them.
            FbxAffineMatrix m({1, 2, 3}, {5, 6, 7}, {2, 2, 2});
            m.SetRotationOrdered(e, order);
            EXPECT_TRUE(SameMatrix(m, glmOrdered(taken, e)));
            EXPECT_TRUE(SameVec(m.GetRotationOrdered(order), e, 1e-9));
        }
    // In gimbal lock the angles differ but rebuild the same rotation.
    for (int order = 0; order < 6; ++order) {
        SCOPED_TRACE(testing::Message() << "order " << order);
        FbxAffineMatrix locked;
        locked.SetRotationOrdered({25, 90, -35}, order);
        FbxAffineMatrix rebuilt;
        rebuilt.SetRotationOrdered(locked.GetRotationOrdered(order), order);
        EXPECT_TRUE(SameMatrix(rebuilt, locked, 1e-9));
    }
}

TEST(FbxAffineMatrix, QuaternionConversionMatchesGlm)
{
    // Unit and non-unit quaternions, with turns of 180 degrees about each axis
    // for every branch of the matrix-to-quaternion conversion.
    const FbxQuat quats[] = {
            {0, 0, 0, 1}, {1, 0, 0, 0},           {0, 1, 0, 0},           {0, 0, 1, 0}, {0.5, 0.5, 0.5, 0.5},
            {1, 2, 3, 4}, {-0.3, 0.9, 0.1, 0.05}, {0.7, -0.1, 0.7, 0.02}, {0, 0, 2, 0}, {0.2, -0.4, -3, 0.1},
    };
    for (const FbxQuat& q : quats) {
        SCOPED_TRACE(testing::Message() << "q " << q.x << " " << q.y << " " << q.z << " " << q.w);
        FbxAffineMatrix m({1, 2, 3}, {0, 0, 0}, {1, 1, 1});
        // Element 3 is the last of row 0, outside the 3x3 rotation part. Both this 0.25 and the
        // translation must survive SetRotationPartFromQuaternion.
        m.GetData()[3] = 0.25;
        m.SetRotationPartFromQuaternion(q);
        // mat4_cast expects a unit quaternion, so glm's input is normalized here, whereas the
        // matrix gets q at its raw length. For instance, (0, 0, 2, 0) has to give the same half
        // turn as (0, 0, 1, 0).
        glm::dmat4 expected = glm::mat4_cast(glm::normalize(ToGlm(q)));
        expected[3] = glm::dvec4(1, 2, 3, 1);
        expected[0][3] = 0.25;
        EXPECT_TRUE(SameMatrix(m, expected));

        FbxQuat unit = q;
        unit.Normalize();
        EXPECT_TRUE(SameRotation(m.GetRotationPartQuaternion(), unit, 1e-12));
    }
    // A zero quaternion writes the identity rotation.
    FbxAffineMatrix zero({0, 0, 0}, {30, 30, 30}, {1, 1, 1});
    zero.SetRotationPartFromQuaternion({0, 0, 0, 0});
    EXPECT_TRUE(zero.IsIdentity(0));
}

TEST(FbxAffineMatrix, ProductsAndInversesMatchGlm)
{
    for (size_t i = 0; i < kAffineTrsRows.size(); ++i) {
        const AffineTrsRow& a = kAffineTrsRows[i];
        const AffineTrsRow& b = kAffineTrsRows[(i + 3) % kAffineTrsRows.size()];
        SCOPED_TRACE(testing::Message() << "pair " << i);
        const FbxAffineMatrix ma(a.t, a.r, a.s);
        const FbxAffineMatrix mb(b.t, b.r, b.s);
        // this x other transforms by other first.
        const FbxAffineMatrix product = ma.Multiply(mb);
        EXPECT_TRUE(SameMatrix(product, ToGlm(ma) * ToGlm(mb), 1e-11));
        const FbxVec4d p(1, -2, 0.5, 0);
        EXPECT_TRUE(SameVec(product.TransformPoint(p), ma.TransformPoint(mb.TransformPoint(p)), 1e-11));
        FbxAffineMatrix assigned = ma;
        assigned.MultiplyAssign(mb);
        EXPECT_TRUE(SameMatrix(assigned, product, 0));

        EXPECT_TRUE(SameMatrix(ma.Inverse(), glm::inverse(ToGlm(ma)), 1e-12));
        EXPECT_TRUE(ma.Multiply(ma.Inverse()).IsIdentity(1e-12));
    }
}

// Scaling 1e-6 on all axes gives a determinant of about 1e-18, which counts as singular; 1e-5
// gives about 1e-15, which still inverts. A change to the limit has to keep these two on opposite
// sides.
TEST(FbxAffineMatrix, SingularMatricesInvertToTheIdentity)
{
    const FbxAffineMatrix singular[] = {
            {{1, 2, 3}, {10, 20, 30}, {0, 1, 1}},
            {{1, 2, 3}, {10, 20, 30}, {1e-6, 1e-6, 1e-6}},
            {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const FbxAffineMatrix& m : singular) EXPECT_TRUE(m.Inverse().IsIdentity(0));
    // The checked form says so and gives the identity, also for what holds no number or overflows.
    const FbxAffineMatrix unusable[] = {
            singular[0], singular[1], singular[2],
            {{std::nan(""), 0, 0}, {0, 0, 0}, {1, 1, 1}},
            {{0, 0, 0}, {0, 0, 0}, {1e300, 1e300, 1e300}},
    };
    // The NaN sits in the translation while the axes are ordinary, so looking at the axes alone
    // wouldn't catch it. The factors 1e300 are finite, but their product exceeds the largest
    // double, about 1.8e308.
    for (const FbxAffineMatrix& m : unusable) {
        // The output begins as something other than the identity, so the check below shows that it
        // is written even when the return value is false.
        FbxAffineMatrix inverse({1, 2, 3}, {0, 0, 0}, {2, 2, 2});
        EXPECT_FALSE(m.TryInverse(inverse));
        EXPECT_TRUE(inverse.IsIdentity(0));
    }
    FbxAffineMatrix parallel;
    // Row 1 becomes the x axis that row 0 already holds. Two parallel rows make the determinant
    // zero although neither has zero length.
    parallel.AssignRow(1, {1, 0, 0, 0});
    EXPECT_TRUE(parallel.Inverse().IsIdentity(0));
    // Just above the threshold the inverse is real.
    const FbxAffineMatrix small({0, 0, 0}, {0, 0, 0}, {1e-5, 1e-5, 1e-5});
    EXPECT_TRUE(SameVec(small.Inverse().GetScaling(), {1e5, 1e5, 1e5}, 1e-6));
    FbxAffineMatrix inverse;
    ASSERT_TRUE(small.TryInverse(inverse));
    EXPECT_TRUE(SameVec(inverse.GetScaling(), {1e5, 1e5, 1e5}, 1e-6));
}

TEST(FbxAffineMatrix, ZeroScaleAxesGiveFiniteAnglesThatRecompose)
{
    // One, two and all three axes are flattened, some beside a negative factor. A zero factor
    // makes the determinant zero, so its sign can't reveal a reflection; the test compares the
    // recomposed matrix instead of the factors.
    const FbxVec4d scalings[] = {{0, 1, 1}, {1, 0, 2}, {3, 1, 0},  {0, 0, 3}, {0, 2, 0},
                                 {2, 0, 0}, {0, 0, 0}, {0, -1, 2}, {-1, 0, 0}};
    const FbxVec4d rotation(30, 40, 50);
    for (const FbxVec4d& s : scalings) {
        SCOPED_TRACE(testing::Message() << "scaling " << s.x << " " << s.y << " " << s.z);
        const FbxAffineMatrix m({1, 2, 3}, rotation, s);
        const FbxVec4d r = m.GetRotationEuler();
        ASSERT_TRUE(AllFinite(r));
        ASSERT_TRUE(AllFinite(m.GetScaling()));
        // The angles with the read scaling give back the matrix.
        EXPECT_TRUE(SameMatrix(FbxAffineMatrix(m.GetTranslation(), r, m.GetScaling()), m, 1e-12));
        // Moving the matrix keeps its axes.
        FbxAffineMatrix moved = m;
        moved.SetTranslation({-1, -1, -1});
        for (int row = 0; row < 3; ++row) EXPECT_TRUE(SameVec(moved.RowAt(row), m.RowAt(row), 1e-12, 4));
        const FbxQuat q = m.GetQuaternion();
        EXPECT_TRUE(AllFinite(q.GetBuffer(), 4));
        EXPECT_NEAR(q.Length(), 1.0, 1e-12);
    }
    // With one axis flattened the other two still carry the whole rotation.
    EXPECT_TRUE(SameVec(FbxAffineMatrix({0, 0, 0}, rotation, {0, 1, 1}).GetRotationEuler(), rotation, 1e-9));
    // Two perpendicular axes determine the third through their cross product, so the angles
    // themselves can be checked here. With two axes flattened, the turn about the remaining one
    // would be open.
    EXPECT_TRUE(SameVec(FbxAffineMatrix({0, 0, 0}, rotation, {2, 3, 0}).GetRotationEuler(), rotation, 1e-9));
}

TEST(FbxAffineMatrix, RotationHelpersComposeLikeGlm)
{
    const FbxAffineMatrix m({1, 2, 3}, {20, -30, 40}, {1, 2, 3});
    const FbxVec4d e(-15, 25, 60);
    const glm::dmat4 turn = AffineGlmRotation(e);

    FbxAffineMatrix pre = m;
    // m has unequal factors, so the order matters: e must act before m's scaling and rotation, as
    // in ToGlm(m) * turn. Turning after the scaling would give another matrix.
    pre.PreRotateEuler(e);
    glm::dmat4 expected = ToGlm(m) * turn;
    expected[3] = glm::dvec4(1, 2, 3, 1);
    EXPECT_TRUE(SameMatrix(pre, expected));

    // The Euler angles of this x rotation.
    const FbxAffineMatrix pure({0, 0, 0}, {20, -30, 40}, {1, 1, 1});
    EXPECT_TRUE(SameMatrix(FbxAffineMatrix({0, 0, 0}, pure.RotateEuler(e), {1, 1, 1}), ToGlm(pure) * turn));

    const FbxQuat q = FbxQuat::ConstructAxisAngle({1, 1, 0}, 50);
    EXPECT_TRUE(SameRotation(pure.RotateQuaternion(q), FromGlm(glm::quat_cast(ToGlm(pure)) * ToGlm(q)), 1e-12));

    // The plain products are 1 * 2 = 2, 2 * -1 = -2 and 3 * 0.5 = 1.5. An odd number of them is
    // negative, and the expected result has the minus sign on all three, as GetScaling reads a
    // reflection.
    EXPECT_TRUE(SameVec(m.ScaleVector({2, -1, 0.5}), {-2, -2, -1.5}, 1e-12));
    FbxAffineMatrix rows = m;
    rows.ScaleRows({2, 1, 1});
    EXPECT_TRUE(SameVec(rows.GetScaling(), {2, 2, 3}, 1e-12));
}

TEST(FbxAffineMatrix, SlerpRotationMatchesGlm)
{
    struct SlerpCase {
        FbxVec4d from;
        FbxVec4d to;
        double t;
    };
    // From 170 to -170 degrees the short way crosses 180 and covers 20 degrees, so the midpoint is
    // 180, not 0. Equal endpoints have a zero angle between them, where the usual slerp division
    // by its sine breaks down.
    const SlerpCase cases[] = {
            {{0, 0, 0}, {0, 0, 90}, 0.5},  {{10, 20, 30}, {-40, 50, 160}, 0.25}, {{0, 0, 170}, {0, 0, -170}, 0.5},
            {{80, 0, 0}, {80, 0, 0}, 0.7}, {{30, 60, -20}, {-100, 10, 5}, 1.0},
    };
    for (const SlerpCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t);
        // Translation and scaling play no part.
        const FbxAffineMatrix a({1, 2, 3}, c.from, {2, 3, 4});
        const FbxAffineMatrix b({-5, 0, 1}, c.to, {0.5, 0.5, 0.5});
        const glm::dquat qa = glm::quat_cast(AffineGlmRotation(c.from));
        const glm::dquat qb = glm::quat_cast(AffineGlmRotation(c.to));
        EXPECT_TRUE(SameMatrix(a.SlerpRotation(b, c.t), glm::mat4_cast(glm::slerp(qa, qb, c.t)), 1e-12));
    }
}

TEST(FbxAffineMatrix, CompareAndScalarOperations)
{
    const FbxAffineMatrix m({1, 2, 3}, {10, 20, 30}, {1, 2, 3});
    EXPECT_EQ(m.Compare(m, 0), 0);
    FbxAffineMatrix negativeZero;
    // In C++ -0.0 == 0.0 holds, yet Compare with tolerance 0 has to tell the two apart; with a
    // tolerance of 1e-6 they count as equal.
    negativeZero.GetData()[1] = -0.0;
    EXPECT_NE(FbxAffineMatrix().Compare(negativeZero, 0), 0);
    EXPECT_EQ(FbxAffineMatrix().Compare(negativeZero, 1e-6), 0);

    FbxAffineMatrix near = m;
    for (int e = 0; e < 16; ++e) near.GetData()[e] += 1e-7;
    EXPECT_TRUE(near == m);
    // Element 5 is now off by about 2.1e-6 in total, so the tolerance built into == and != has to
    // lie between 1e-7 and that.
    near.GetData()[5] += 2e-6;
    EXPECT_TRUE(near != m);
    FbxAffineMatrix nan;
    nan.GetData()[0] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(nan.IsIdentity(1e-6));

    // The scalar products drop the translation; the in-place forms keep it.
    const FbxAffineMatrix twice = m.MultiplyScalar(2);
    EXPECT_TRUE(SameVec(twice.GetTranslation(), {0, 0, 0, 0}, 0, 4));
    EXPECT_TRUE(SameVec(twice.RowAt(1), m.RowAt(1) * 2, 0, 4));
    EXPECT_TRUE(SameMatrix(m.DivideScalar(0.5), twice, 1e-15));
    FbxAffineMatrix inPlace = m;
    inPlace.MultiplyScalarAssign(2);
    EXPECT_TRUE(SameVec(inPlace.GetTranslation(), {1, 2, 3, 0}, 0, 4));
    inPlace.DivideScalarAssign(2);
    EXPECT_TRUE(SameMatrix(inPlace, m, 1e-15));

    EXPECT_TRUE(SameMatrix(m.Transposed(), glm::transpose(ToGlm(m)), 0));
    EXPECT_TRUE(SameMatrix(m.Negated(), -ToGlm(m), 0));
    // A column runs across the rows: the z parts of the three axes, then the translation's z,
    // which is 3, because row 3 holds the translation.
    EXPECT_TRUE(SameVec(m.ColumnAt(2), {m.ElementAt(0, 2), m.ElementAt(1, 2), m.ElementAt(2, 2), 3}, 0, 4));
}
