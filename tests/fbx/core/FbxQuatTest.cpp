// Quaternions against glm: Hamilton products and quotients, axis-angle and
// single-axis Euler construction, inverses, normalisation (a zero quaternion
// stays zero), slerp along the shorter arc with its opposite-quaternion
// branch, shortest arcs, twist and swing angles, scalar arithmetic and
// comparison.

#include "FbxMathGlm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace FbxMathTest;

namespace {

// None of these has zero length, which the quotient test relies on, since glm::inverse divides by
// the squared length. Only the first and the fourth are of unit length, so a shortcut valid just
// for unit quaternions would fail on the others.
const std::vector<FbxQuat> kQuatSamples = {
        {0, 0, 0, 1},  {1, 2, 3, 4},          {-0.5, 0.25, 0.75, -2}, {0, 0, 0.70710678118654757, 0.70710678118654757},
        {3, -1, 0, 0}, {0.1, 0.2, -0.3, 0.9},
};

// Takes its argument by value because Normalize works in place; the caller's quaternion stays as
// it was.
FbxQuat QuatUnit(FbxQuat q)
{
    q.Normalize();
    return q;
}

} // namespace

TEST(FbxQuat, ProductsAndQuotientsMatchGlm)
{
    for (const FbxQuat& a : kQuatSamples)
        for (const FbxQuat& b : kQuatSamples) {
            SCOPED_TRACE(testing::Message() << "a " << a.x << " " << a.y << " " << a.z << " " << a.w << " b " << b.x
                                            << " " << b.y << " " << b.z << " " << b.w);
            const FbxQuat product = FromGlm(ToGlm(a) * ToGlm(b));
            EXPECT_TRUE(SameQuat(a.Product(b), product, 1e-12));
            EXPECT_TRUE(SameQuat(a.Multiply(b), product, 1e-12));
            FbxQuat inPlace = a;
            inPlace.MultiplyInPlace(b);
            EXPECT_TRUE(SameQuat(inPlace, product, 1e-12));

            // The product is not commutative, so the side matters: the quotient is a times the
            // inverse of b, not the inverse of b times a.
            const FbxQuat quotient = FromGlm(ToGlm(a) * glm::inverse(ToGlm(b)));
            EXPECT_TRUE(SameQuat(a.Divide(b), quotient, 1e-12));
            // inPlace still holds the product from the check above and has to start from a again.
            inPlace = a;
            inPlace.DivideInPlace(b);
            EXPECT_TRUE(SameQuat(inPlace, quotient, 1e-12));
            EXPECT_NEAR(a.DotProduct(b), glm::dot(ToGlm(a), ToGlm(b)), 1e-12);
        }
    // The default quaternion is the identity of the product.
    for (const FbxQuat& q : kQuatSamples) {
        // Differs gives 0 for a match. With threshold 0 even the sign of a zero counts, as the
        // last test shows, so the identity has to reproduce each component exactly.
        EXPECT_EQ(q.Product(FbxQuat()).Differs(q, 0), 0);
        EXPECT_EQ(FbxQuat().Product(q).Differs(q, 0), 0);
    }
}

TEST(FbxQuat, AxisAngleAndSingleAxisEulerMatchGlm)
{
    EXPECT_TRUE(SameQuat(FbxQuat::ConstructAxisAngle({0, 0, 1}, 90), {0, 0, std::sqrt(0.5), std::sqrt(0.5)}, 1e-15));
    // The quaternion is normalised as a whole, not the axis first.
    EXPECT_TRUE(SameQuat(FbxQuat::ConstructAxisAngle({0, 0, 2}, 90), {0, 0, 2 / std::sqrt(5.0), 1 / std::sqrt(5.0)},
                         1e-15));

    struct AxisCase {
        FbxVec4d axis;
        double degrees;
    };
    const AxisCase cases[] = {{{1, 0, 0}, 30}, {{0.6, 0, 0.8}, -145}, {{1, 1, 1}, 270}, {{0, 1, 0}, 0}};
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.degrees);
        // The axis is brought to unit length here because ConstructAxisAngle does not do it; {1,
        // 1, 1} would otherwise produce a different angle than glm.
        const glm::dvec3 unit = glm::normalize(glm::dvec3(c.axis.x, c.axis.y, c.axis.z));
        const FbxQuat expected = FromGlm(glm::angleAxis(c.degrees * kDegree, unit));
        FbxVec4d unitAxis(unit.x, unit.y, unit.z);
        EXPECT_TRUE(SameQuat(FbxQuat::ConstructAxisAngle(unitAxis, c.degrees), expected, 1e-15));
        // Starts from values unlike any expected result, so a component that SetAxisAngle failed
        // to write would show.
        FbxQuat set(1, 2, 3, 4);
        const double axis[3] = {unit.x, unit.y, unit.z};
        set.SetAxisAngle(axis, c.degrees);
        EXPECT_TRUE(SameQuat(set, expected, 1e-15));
    }
    // Turns about a single axis are exact.
    for (double degrees : {90.0, -40.0, 200.0}) {
        EXPECT_TRUE(FbxQuat::ConstructFromEuler(degrees, 0, 0) == FbxQuat::ConstructAxisAngle({1, 0, 0}, degrees));
        EXPECT_TRUE(FbxQuat::ConstructFromEuler(0, degrees, 0) == FbxQuat::ConstructAxisAngle({0, 1, 0}, degrees));
        EXPECT_TRUE(FbxQuat::ConstructFromEuler(0, 0, degrees) == FbxQuat::ConstructAxisAngle({0, 0, 1}, degrees));
    }
    // With three angles mixed, only the unit length is checked here, not the order in which the
    // turns combine.
    EXPECT_NEAR(FbxQuat::ConstructFromEuler(30, 40, 50).Length(), 1.0, 1e-15);
}

TEST(FbxQuat, InverseAndNormalisation)
{
    struct InverseCase {
        FbxQuat q;
        FbxQuat inverse;
    };
    // The inverse is the conjugate over the squared length: {0, 0, 0, 2} gives 2 / 4 = 0.5, and
    // {1, 2, 3, 4} gives (-1, -2, -3, 4) / 30. A zero quaternion must come back as zeros instead
    // of dividing by 0. glm::dquat takes w first here, hence 4, 1, 2, 3.
    const InverseCase cases[] = {
            {{0, 0, 0, 0}, {0, 0, 0, 0}},
            {{0, 0, 0, 2}, {0, 0, 0, 0.5}},
            {{0.5, -0.5, 0.5, 0.5}, {-0.5, 0.5, -0.5, 0.5}},
            {{1, 2, 3, 4}, FromGlm(glm::inverse(glm::dquat(4, 1, 2, 3)))},
    };
    for (const InverseCase& c : cases) {
        FbxQuat q = c.q;
        q.Inverse();
        EXPECT_TRUE(SameQuat(q, c.inverse, 1e-15));
    }
    for (const FbxQuat& sample : kQuatSamples) {
        FbxQuat q = sample;
        q.Normalize();
        EXPECT_TRUE(SameQuat(q, FromGlm(glm::normalize(ToGlm(sample))), 1e-15));
        EXPECT_NEAR(sample.Length(), glm::length(ToGlm(sample)), 1e-15);
        q = sample;
        q.Conjugate();
        // Conjugation only flips signs and rounds nothing, so the tolerance can be 0.
        EXPECT_TRUE(SameQuat(q, FromGlm(glm::conjugate(ToGlm(sample))), 0));
    }
    // A zero quaternion has no direction and stays zero.
    FbxQuat zero(0, 0, 0, 0);
    zero.Normalize();
    EXPECT_EQ(zero.Differs({0, 0, 0, 0}, 0), 0);
    FbxVec4d angles(1, 1, 1, 1);
    // Only finiteness is asked for: a zero quaternion stands for no rotation, so no particular
    // angles are expected.
    FbxQuat(0, 0, 0, 0).ToTwistSwingAngles(angles);
    EXPECT_TRUE(AllFinite(angles));
}

TEST(FbxQuat, SlerpMatchesGlmAlongTheShorterArc)
{
    struct SlerpCase {
        FbxQuat a;
        FbxQuat b;
        double t;
    };
    const FbxQuat turnZ = FbxQuat::ConstructAxisAngle({0, 0, 1}, 120);
    const FbxQuat turnX = FbxQuat::ConstructAxisAngle({1, 0, 0}, -70);
    const FbxQuat oblique = FbxQuat::ConstructAxisAngle({1, 2, -1}, 160);
    // The third, fourth and fifth rows have negative dot products (about -0.17, -0.41 and -0.5),
    // so the second quaternion must be negated to take the shorter arc, as glm::slerp does. The
    // last two rows pin both ends of the range of t.
    const SlerpCase cases[] = {
            {{}, turnZ, 0.5},
            {turnX, turnZ, 0.3},
            {oblique, turnX, 0.9},
            {turnZ, turnX.Negate(), 0.4},
            {oblique, oblique.Negate().Product(turnZ), 0.6},
            {turnX, turnZ, 0},
            {turnX, turnZ, 1},
    };
    for (const SlerpCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << " dot " << c.a.DotProduct(c.b));
        EXPECT_TRUE(SameQuat(c.a.Slerp(c.b, c.t), FromGlm(glm::slerp(ToGlm(c.a), ToGlm(c.b), c.t)), 1e-12));
    }
    // Equal quaternions take the linear weights and stay put.
    EXPECT_TRUE(SameQuat(oblique.Slerp(oblique, 0.37), oblique, 1e-15));
    // The identity and its negation: the target itself.
    EXPECT_EQ(FbxQuat().Slerp({0, 0, 0, -1}, 0.5).Differs({0, 0, 0, -1}, 0), 0);
    // Any other opposite pair turns through the perpendicular (-y, x, -w, z).
    const FbxQuat q = QuatUnit({0.1, 0.2, 0.3, 0.9});
    EXPECT_TRUE(SameQuat(q.Slerp(q.Negate(), 0), q, 1e-15));
    // The dot product of q with (-y, x, -w, z) is -xy + xy - zw + zw = 0, so the two are a right
    // angle apart. At t = 0.5 the weight of q has dropped to 0 and the perpendicular alone is
    // left.
    EXPECT_TRUE(SameQuat(q.Slerp(q.Negate(), 0.5), {-q.y, q.x, -q.w, q.z}, 1e-15));
}

TEST(FbxQuat, ShortestArcAndTwistSwingAngles)
{
    struct ArcCase {
        FbxVec4d a;
        FbxVec4d b;
    };
    // The last row needs no turn and gives w = 4 + 4 = 8. No row holds opposite vectors, for which
    // w would be 0.
    const ArcCase arcs[] = {
            {{1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}, {-2, 0.5, 1}}, {{0, 0, 5}, {0, 3, 0.1}}, {{2, 0, 0}, {2, 0, 0}}};
    for (const ArcCase& c : arcs) {
        FbxQuat q;
        q.SetShortestArc(c.a, c.b);
        const glm::dvec3 a(c.a.x, c.a.y, c.a.z), b(c.b.x, c.b.y, c.b.z);
        // SetShortestArc leaves its result unnormalised: for the x and y axes w is 0 + 1 * 1 = 1,
        // not the 0.707 of a unit quaternion. QuatUnit below is therefore needed before rotating.
        EXPECT_NEAR(q.w, glm::dot(a, b) + glm::length(a) * glm::length(b), 1e-12);
        // Normalised, it turns a onto b's direction.
        const glm::dvec3 turned = glm::normalize(ToGlm(QuatUnit(q))) * a;
        // A rotation keeps the length, so the target has the direction of b but the length of a.
        const glm::dvec3 expected = glm::normalize(b) * glm::length(a);
        EXPECT_NEAR(glm::length(turned - expected), 0.0, 1e-12);
    }

    struct TwistCase {
        FbxQuat q;
        FbxVec4d angles;
    };
    // A turn about one axis comes back in degrees in that axis's component. The 180 degree row is
    // the edge case: w is the cosine of 90 degrees, practically 0, and the twist must still come
    // out as +180.
    const TwistCase twists[] = {
            {FbxQuat::ConstructAxisAngle({1, 0, 0}, 30), {30, 0, 0, 0}},
            {FbxQuat::ConstructAxisAngle({0, 1, 0}, 40), {0, 40, 0, 0}},
            {FbxQuat::ConstructAxisAngle({0, 0, 1}, -25), {0, 0, -25, 0}},
            {FbxQuat::ConstructAxisAngle({1, 0, 0}, 180), {180, 0, 0, 0}},
            {{}, {0, 0, 0, 0}},
    };
    for (const TwistCase& c : twists) {
        FbxVec4d angles;
        c.q.ToTwistSwingAngles(angles);
        EXPECT_TRUE(SameVec(angles, c.angles, 1e-9, 4));
    }
}

TEST(FbxQuat, ScalarArithmeticComponentsAndComparison)
{
    const FbxQuat q(1, 2, 3, 4);
    // Adding or subtracting a scalar changes w alone, while Scale and DivideScalar act on all four
    // components.
    EXPECT_EQ(q.AddScalar(1).Differs({1, 2, 3, 5}, 0), 0);
    EXPECT_EQ(q.SubtractScalar(1).Differs({1, 2, 3, 3}, 0), 0);
    EXPECT_EQ(q.Scale(2).Differs({2, 4, 6, 8}, 0), 0);
    EXPECT_EQ(q.DivideScalar(4).Differs({0.25, 0.5, 0.75, 1}, 0), 0);
    EXPECT_EQ(q.Negate().Differs({-1, -2, -3, -4}, 0), 0);
    EXPECT_EQ(q.Add({1, 1, 1, 1}).Differs({2, 3, 4, 5}, 0), 0);
    EXPECT_EQ(q.Subtract({1, 1, 1, 1}).Differs({0, 1, 2, 3}, 0), 0);
    // The steps run (1, 2, 3, 6), (1, 2, 3, 5), (4, 8, 12, 20), (2, 4, 6, 10), (3, 5, 7, 11) and
    // (1, 3, 5, 9). All are exact in double, so threshold 0 is fair.
    FbxQuat inPlace = q;
    inPlace.AddScalarInPlace(2);
    inPlace.SubtractScalarInPlace(1);
    inPlace.ScaleInPlace(4);
    inPlace.DivideScalarInPlace(2);
    inPlace.AddInPlace({1, 1, 1, 1});
    inPlace.SubtractInPlace({2, 2, 2, 2});
    EXPECT_EQ(inPlace.Differs({1, 3, 5, 9}, 0), 0);

    FbxQuat components;
    components.SetAt(2, 7);
    components[0] = -1;
    EXPECT_EQ(components.GetAt(2), 7);
    EXPECT_EQ(components.GetBuffer()[0], -1);
    // Never written in this test: w is the 1 of the default identity, stored last.
    EXPECT_EQ(components.GetBuffer()[3], 1);
    components.Set(0, 0, 0, 0);
    EXPECT_EQ(components[3], 0);

    // Equality is tolerant: gaps of 1e-7 pass, 2e-6 does not, and a NaN makes the quaternions
    // unequal.
    EXPECT_TRUE(q == FbxQuat(1 + 1e-7, 2 - 1e-7, 3, 4));
    EXPECT_TRUE(q != FbxQuat(1, 2, 3, 4 + 2e-6));
    EXPECT_TRUE(q != FbxQuat(1, 2, std::numeric_limits<double>::quiet_NaN(), 4));
    // -0.0 and 0.0 are numerically equal, yet threshold 0 tells them apart; with a positive
    // threshold only the size of the gap counts.
    EXPECT_NE(FbxQuat(0, 0, 0, 1).Differs({-0.0, 0, 0, 1}, 0), 0);
    EXPECT_EQ(FbxQuat(0, 0, 0, 1).Differs({-0.0, 0, 0, 1}, 1e-6), 0);
}
