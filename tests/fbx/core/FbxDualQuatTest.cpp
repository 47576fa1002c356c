// Dual quaternions against glm: rigid transforms built from a rotation and a
// translation move points as the matching glm matrices do, products compose
// in the matrix order, inverses undo, and the degenerate real parts leave
// Normalize and Inverse without effect. Arithmetic and comparison tables.

#include "FbxMathGlm.h"

#include "sdk/fbx/core/FbxDualQuat.h"

#include <gtest/gtest.h>

#include <vector>

using namespace FbxMathTest;
using Tessarine::fbx::FbxDualQuat;

namespace {

// One rotation, given as an axis and an angle in degrees, followed by a translation. The axes need
// not be unit length: (1, 1, 0) and (0.3, -2, 1) go to ConstructAxisAngle as they stand.
struct DualQuatRigid {
    FbxVec4d axis;
    double degrees;
    FbxVec4d translation;
};

// The rows cover no rotation, no translation, both together, an angle past 180 degrees and a
// negative one. Row 2 is also the base value of InverseOfAScaledValueAndNormalize, so its position
// in the list matters.
const std::vector<DualQuatRigid> kDualQuatRigids = {
        {{0, 0, 1}, 0, {1, 2, 3}},        {{0, 0, 1}, 90, {0, 0, 0}},    {{1, 1, 0}, 37, {-4, 0.5, 2}},
        {{0.3, -2, 1}, 200, {10, -7, 1}}, {{1, 0, 0}, -135, {0, 3, -9}},
};

// The identity transform (the default value's dual part is (0, 0, 0, 1), not 0).
const FbxDualQuat kDualQuatIdentity(0, 0, 0, 1, 0, 0, 0, 0);

// The origin isolates the translation, and the large coordinates of the last point scale up
// rounding errors, which the absolute tolerances below must leave room for.
const std::vector<FbxVec4d> kDualQuatPoints = {{0, 0, 0}, {1, 0, 0}, {-2.5, 4, 7}, {100, -30, 0.25}};

FbxDualQuat DualQuatOf(const DualQuatRigid& rigid)
{
    return FbxDualQuat::ConstructRigid(FbxQuat::ConstructAxisAngle(rigid.axis, rigid.degrees), rigid.translation);
}

// The column-vector matrix T(t) R(q) of glm: rotate, then translate.
glm::dmat4 DualQuatGlmMatrix(const DualQuatRigid& rigid)
{
    // The quaternion comes from the same ConstructAxisAngle call as in DualQuatOf, so the
    // comparison tests how rotation and translation are combined, not the conversion from axis and
    // angle.
    const glm::dquat q = ToGlm(FbxQuat::ConstructAxisAngle(rigid.axis, rigid.degrees));
    const glm::dvec3 t(rigid.translation.x, rigid.translation.y, rigid.translation.z);
    return glm::translate(glm::dmat4(1.0), t) * glm::mat4_cast(q);
}

FbxVec4d DualQuatApply(const glm::dmat4& m, const FbxVec4d& p)
{
    // w is 1 so that the translation column of the matrix takes part; with 0 the point would only
    // be rotated.
    const glm::dvec4 r = m * glm::dvec4(p.x, p.y, p.z, 1.0);
    return {r.x, r.y, r.z, 1.0};
}

} // namespace

TEST(FbxDualQuat, RigidTransformsMovePointsAsGlmMatrices)
{
    for (const DualQuatRigid& rigid : kDualQuatRigids) {
        const FbxDualQuat dq = DualQuatOf(rigid);
        const glm::dmat4 m = DualQuatGlmMatrix(rigid);
        EXPECT_TRUE(SameVec(dq.GetTranslation(), rigid.translation, 1e-12));
        EXPECT_EQ(dq.GetTranslation().w, 1.0);
        // The tolerance is 0 because the real part holds the rotation as given, while the
        // translation above has to be worked back out of the dual part and gets 1e-12.
        EXPECT_TRUE(SameQuat(dq.GetRotation(), FbxQuat::ConstructAxisAngle(rigid.axis, rigid.degrees), 0.0));
        for (const FbxVec4d& p : kDualQuatPoints) {
            const FbxVec4d moved = dq.TransformPoint(p);
            EXPECT_TRUE(SameVec(moved, DualQuatApply(m, p), 1e-11)) << rigid.degrees;
            EXPECT_EQ(moved.w, 1.0);
        }
    }
}

TEST(FbxDualQuat, ProductComposesLikeMatricesAndInverseUndoes)
{
    for (const DualQuatRigid& a : kDualQuatRigids)
        for (const DualQuatRigid& b : kDualQuatRigids) {
            // a x b applies b first, as the matrix product A B does.
            const FbxDualQuat ab = FbxDualQuat::Product(DualQuatOf(a), DualQuatOf(b));
            // Each ordered pair is tried, a row with itself included, since rigid transforms do
            // not commute in general.
            const glm::dmat4 m = DualQuatGlmMatrix(a) * DualQuatGlmMatrix(b);
            for (const FbxVec4d& p : kDualQuatPoints)
                EXPECT_TRUE(SameVec(ab.TransformPoint(p), DualQuatApply(m, p), 1e-10));
            // The translation of a product is where the origin lands. With a = 90 degrees about z
            // and b = the shift (1, 2, 3), b moves the origin to (1, 2, 3) and a turns that to
            // (-2, 1, 3); the other order would end at (1, 2, 3).
            EXPECT_TRUE(SameVec(ab.GetTranslation(), DualQuatApply(m, {0, 0, 0}), 1e-11));
        }
    for (const DualQuatRigid& rigid : kDualQuatRigids) {
        FbxDualQuat inverse = DualQuatOf(rigid);
        // Inverse changes the value in place and also returns the result; the two must agree.
        const FbxDualQuat answered = inverse.Inverse();
        EXPECT_TRUE(answered == inverse);
        const glm::dmat4 m = glm::inverse(DualQuatGlmMatrix(rigid));
        for (const FbxVec4d& p : kDualQuatPoints)
            EXPECT_TRUE(SameVec(inverse.TransformPoint(p), DualQuatApply(m, p), 1e-10));
        // The comparison goes component by component, so the sign counts: the same transform
        // written with the real part (0, 0, 0, -1) would not be equal.
        EXPECT_TRUE(FbxDualQuat::Product(inverse, DualQuatOf(rigid)) == kDualQuatIdentity);
    }
}

TEST(FbxDualQuat, InverseOfAScaledValueAndNormalize)
{
    // A non-unit real part: the inverse still multiplies to the identity.
    const FbxDualQuat dq = DualQuatOf(kDualQuatRigids[2]) * 3.0;
    // Inverse works in place, so a copy keeps dq for the products below. The real part of dq has
    // length 3, and that of the inverse must have length 1/3; a plain conjugate would leave a
    // product with the real part 9.
    FbxDualQuat inverse = dq;
    inverse.Inverse();
    EXPECT_TRUE(FbxDualQuat::Product(dq, inverse) == kDualQuatIdentity);
    EXPECT_TRUE(FbxDualQuat::Product(inverse, dq) == kDualQuatIdentity);

    FbxDualQuat normalised = dq;
    // Both parts are divided by the length of the real part, 3, which brings back the unscaled
    // value including its dual part.
    normalised.Normalize();
    EXPECT_NEAR(normalised.GetReal().Length(), 1.0, 1e-15);
    EXPECT_TRUE(normalised == DualQuatOf(kDualQuatRigids[2]));
}

TEST(FbxDualQuat, DegenerateRealPartsChangeNothing)
{
    // Real parts of length 0 and of squared length at 2^-52.
    const double tiny = std::sqrt(0x1p-52);
    // tiny is exactly 2^-26, so its square lies right on 2^-52: the limit itself still counts as
    // degenerate for Inverse, which judges the squared length.
    const std::vector<FbxDualQuat> degenerate = {
            {0, 0, 0, 0, 1, 2, 3, 4},
            {0, 0, 0, tiny, 1, 2, 3, 4},
            {0, 0, 0, 1e-17, 5, 0, 0, 0},
    };
    for (const FbxDualQuat& value : degenerate) {
        FbxDualQuat inverted = value;
        const FbxDualQuat answered = inverted.Inverse();
        EXPECT_TRUE(SameQuat(inverted.GetReal(), value.GetReal(), 0.0));
        EXPECT_TRUE(SameQuat(inverted.GetDual(), value.GetDual(), 0.0));
        EXPECT_TRUE(SameQuat(answered.GetDual(), value.GetDual(), 0.0));
    }
    FbxDualQuat zero(0, 0, 0, 0, 1, 2, 3, 4);
    zero.Normalize();
    EXPECT_TRUE(SameQuat(zero.GetDual(), FbxQuat(1, 2, 3, 4), 0.0));
    // Just above 2^-52 the length divides.
    FbxDualQuat small(0, 0, 0, 1e-15, 0, 0, 1e-15, 0);
    // Normalize judges the length and not its square: 1e-15 is above 2^-52 (about 2.2e-16), though
    // its square 1e-30 is far below. Dividing both parts by 1e-15 gives real w = 1 and dual z = 1.
    small.Normalize();
    EXPECT_TRUE(SameQuat(small.GetReal(), FbxQuat(0, 0, 0, 1), 1e-15));
    EXPECT_TRUE(SameQuat(small.GetDual(), FbxQuat(0, 0, 1, 0), 1e-15));
}

TEST(FbxDualQuat, ArithmeticConjugatesAndComparison)
{
    const FbxDualQuat a(1, 2, 3, 4, 5, 6, 7, 8);
    const FbxDualQuat b(-1, 0.5, 2, 1, 0, 1, -2, 3);
    struct Row {
        const char* name;
        FbxDualQuat actual;
        FbxDualQuat expected;
    };
    // Scalars are added to and subtracted from w only, in both parts: a + 1 turns 4 into 5 and 8
    // into 9. The partwise product multiplies real by real and dual by dual, without the cross
    // terms of Product. The partwise quotient times b, with b on the right, must give a again,
    // which fixes the side on which b is divided out.
    const Row rows[] = {
            {"default", FbxDualQuat(), {0, 0, 0, 1, 0, 0, 0, 1}},
            {"sum", a + b, {0, 2.5, 5, 5, 5, 7, 5, 11}},
            {"difference", a - b, {2, 1.5, 1, 3, 5, 5, 9, 5}},
            {"negation", -a, {-1, -2, -3, -4, -5, -6, -7, -8}},
            {"times scalar", a * 2.0, {2, 4, 6, 8, 10, 12, 14, 16}},
            {"over scalar", a / 4.0, {0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2}},
            {"plus scalar", a + 1.0, {1, 2, 3, 5, 5, 6, 7, 9}},
            {"minus scalar", a - 1.0, {1, 2, 3, 3, 5, 6, 7, 7}},
            {"conjugate", a.Conjugate(), {-1, -2, -3, 4, -5, -6, -7, 8}},
            {"dual conjugate", a.DualConjugate(), {1, 2, 3, 4, -5, -6, -7, -8}},
            {"combined conjugate", a.CombinedConjugate(), {-1, -2, -3, 4, 5, 6, 7, -8}},
            {"partwise product",
             FbxDualQuat::PartwiseProduct(a, b),
             {a.GetReal().Product(b.GetReal()), a.GetDual().Product(b.GetDual())}},
            {"partwise quotient", FbxDualQuat::PartwiseProduct(FbxDualQuat::PartwiseQuotient(a, b), b), a},
            {"translate local", FbxDualQuat().TranslateLocal(2, 4, 6), {0, 0, 0, 1, 2, 4, 6, 1}},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(SameQuat(row.actual.GetReal(), row.expected.GetReal(), 1e-14)) << row.name;
        EXPECT_TRUE(SameQuat(row.actual.GetDual(), row.expected.GetDual(), 1e-14)) << row.name;
    }
    FbxDualQuat inPlace = a;
    inPlace += 1.0;
    inPlace *= 2.0;
    inPlace -= b;
    // Traced for the real part: (1, 2, 3, 4) + 1 is (1, 2, 3, 5), doubled (2, 4, 6, 10), less b
    // (3, 3.5, 4, 9). These values are exact in binary, hence the tolerance 0.
    EXPECT_TRUE(SameQuat(inPlace.GetReal(), FbxQuat(3, 3.5, 4, 9), 0.0));
    EXPECT_TRUE(SameQuat(inPlace.GetDual(), FbxQuat(10, 11, 16, 15), 0.0));

    // The edge case of a pure translation.
    const FbxDualQuat shift = FbxDualQuat::ConstructRigid(FbxQuat(), {1, 2, 3, 99});
    // The dual part is half the translation times the rotation, so with the identity rotation (1,
    // 2, 3) becomes (0.5, 1, 1.5, 0). The translation's w of 99 and, below, the point's w of 7
    // have no influence.
    EXPECT_TRUE(SameQuat(shift.GetDual(), FbxQuat(0.5, 1, 1.5, 0), 0.0));
    EXPECT_TRUE(SameVec(shift.TransformPoint({0, 0, 0, 7}), {1, 2, 3, 1}, 0.0, 4));

    // Equal within 1e-6 per component.
    FbxDualQuat near = a;
    // GetDual gives access to the stored part, so this changes near itself. 1e-7 is within the
    // limit; the further 1e-5 brings the difference to 1.01e-5 and past it.
    near.GetDual().z += 1e-7;
    EXPECT_TRUE(near == a);
    EXPECT_FALSE(near != a);
    near.GetDual().z += 1e-5;
    EXPECT_FALSE(near == a);
    EXPECT_TRUE(near != a);
}
