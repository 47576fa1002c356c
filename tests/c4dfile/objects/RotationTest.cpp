// Rotation orders, decomposition, nearest equivalent angles, matrix helpers
// and the random sequence. Every order's matrix is checked against GLM's
// Euler compositions (GLM's column i is our axis i+1); the random sequence
// against a model of it in Python.

#include "sdk/c4dfile/Rotation.h"

#include "support/Shell.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtx/euler_angles.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine::c4dfile;

namespace
{

constexpr double kRtPi = 3.14159265358979323846;

// GLM's rotation for our angles in an order: each order is a product of
// rotations by the negated angles.
glm::dmat4 RtGlmRotation(const GeVector& a, int32_t order)
{
    switch (order) {
    case 0: return glm::eulerAngleZXY(-a.z, -a.x, -a.y);
    case 1: return glm::eulerAngleXZY(-a.x, -a.z, -a.y);
    case 2: return glm::eulerAngleXYZ(-a.x, -a.y, -a.z);
    case 3: return glm::eulerAngleYXZ(-a.y, -a.x, -a.z);
    case 4: return glm::eulerAngleYZX(-a.y, -a.z, -a.x);
    case 5: return glm::eulerAngleZYX(-a.z, -a.y, -a.x);
    default: return glm::eulerAngleYXZ(-a.x, -a.y, -a.z); // heading about y, pitch about x, bank about z
    }
}

double RtAxisDistance(const GeMatrix& m, const glm::dmat4& g)
{
    const GeVector* axes[3] = {&m.axis1, &m.axis2, &m.axis3};
    double worst = 0.0;
    for (int c = 0; c < 3; ++c) {
        worst = std::max(worst, std::fabs(axes[c]->x - g[c][0]));
        worst = std::max(worst, std::fabs(axes[c]->y - g[c][1]));
        worst = std::max(worst, std::fabs(axes[c]->z - g[c][2]));
    }
    return worst;
}

double RtMatrixDistance(const GeMatrix& a, const GeMatrix& b)
{
    const GeVector* pa[4] = {&a.off, &a.axis1, &a.axis2, &a.axis3};
    const GeVector* pb[4] = {&b.off, &b.axis1, &b.axis2, &b.axis3};
    double worst = 0.0;
    for (int i = 0; i < 4; ++i) {
        worst = std::max(worst, std::fabs(pa[i]->x - pb[i]->x));
        worst = std::max(worst, std::fabs(pa[i]->y - pb[i]->y));
        worst = std::max(worst, std::fabs(pa[i]->z - pb[i]->z));
    }
    return worst;
}

// Angle triples that cover all quadrants, the gimbal-locked middle angles
// (+-pi/2 on each axis) and single-axis turns.
std::vector<GeVector> RtAngles()
{
    const double h = kRtPi / 2.0;
    std::vector<GeVector> angles = {
        {0.3, -0.7, 1.1},  {2.5, 0.4, -2.9}, {-1.2, 2.8, 0.6}, {3.0, -3.0, 0.2}, {0.0, 0.0, 0.9},
        {0.8, 0.0, 0.0},   {0.0, -1.4, 0.0}, {h, 0.4, 0.0},    {-h, 0.0, 0.7},   {0.4, h, 0.3},
        {0.2, -h, -1.3},   {0.6, 0.5, h},    {-0.9, 1.0, -h},  {1e-7, 2e-7, -3e-7},
    };
    return angles;
}

TEST(C4DRotation, EveryOrderMatchesGlmEulerComposition)
{
    for (int32_t order = 0; order <= 6; ++order) {
        for (const GeVector& a : RtAngles()) {
            const GeMatrix m = HPBToMatrix(a, order);
            EXPECT_LT(RtAxisDistance(m, RtGlmRotation(a, order)), 1e-12)
                << "order " << order << " angles " << a.x << " " << a.y << " " << a.z;
            EXPECT_TRUE(IsEqual(m.off, GeVector()));
        }
    }
    // An unknown order builds as order 3; zero angles give the exact identity.
    EXPECT_LT(RtAxisDistance(HPBToMatrix({0.3, -0.7, 1.1}, 17), RtGlmRotation({0.3, -0.7, 1.1}, 3)), 1e-12);
    EXPECT_TRUE(IsEqual(HPBToMatrix({0.0, 0.0, 0.0}, 4), GeMatrix()));
}

TEST(C4DRotation, DecompositionRebuildsTheMatrixInEveryOrder)
{
    for (int32_t order = 0; order <= 6; ++order) {
        for (const GeVector& a : RtAngles()) {
            const GeMatrix m = HPBToMatrix(a, order);
            // Scaled axes decompose the same: the axes are normalised first.
            GeMatrix scaled = m;
            scaled.axis1 = GeVector(m.axis1.x * 3.0, m.axis1.y * 3.0, m.axis1.z * 3.0);
            scaled.axis3 = GeVector(m.axis3.x * 0.25, m.axis3.y * 0.25, m.axis3.z * 0.25);
            const GeVector back = MatrixToHPB(scaled, order);
            EXPECT_LT(RtMatrixDistance(HPBToMatrix(back, order), m), 1e-6)
                << "order " << order << " angles " << a.x << " " << a.y << " " << a.z << " -> " << back.x << " "
                << back.y << " " << back.z;
        }
    }
}

TEST(C4DRotation, HeadingPitchBankDecomposition)
{
    const double h = kRtPi / 2.0;
    // A heading of a quarter turn takes the x axis to +z.
    const GeMatrix quarter = HPBToMatrix({h, 0.0, 0.0}, 6);
    EXPECT_NEAR(quarter.axis1.x, 0.0, 1e-15);
    EXPECT_NEAR(quarter.axis1.z, 1.0, 1e-15);
    EXPECT_NEAR(MatrixToHPB(quarter, 6).x, h, 1e-12);

    struct Case {
        GeVector angles;
        GeVector expected; // heading and bank in [0, 2 pi)
    } cases[] = {
        {{-0.5, 0.2, -0.3}, {2.0 * kRtPi - 0.5, 0.2, 2.0 * kRtPi - 0.3}},
        {{0.0, h, 0.4}, {0.0, h, 0.4}},                           // looking straight up
        {{0.0, -h, -0.4}, {0.0, -h, 2.0 * kRtPi - 0.4}},          // straight down
        {{2.0, 0.1, 3.0}, {2.0, 0.1, 3.0}},
    };
    for (const Case& c : cases) {
        const GeVector got = MatrixToHPB(HPBToMatrix(c.angles, 6), 6);
        EXPECT_NEAR(got.x, c.expected.x, 1e-9) << c.angles.x << " " << c.angles.y << " " << c.angles.z;
        EXPECT_NEAR(got.y, c.expected.y, 1e-9);
        EXPECT_NEAR(got.z, c.expected.z, 1e-9);
    }
}

TEST(C4DRotation, OptimalAngleStaysNearThePreviousTriple)
{
    const double pi = kRtPi;
    struct Case {
        GeVector previous, angles;
        int32_t order;
        GeVector expected;
    } cases[] = {
        // Whole turns only.
        {{0.0, 0.0, 6.2}, {0.0, 0.0, 0.1}, 6, {0.0, 0.0, 2.0 * pi + 0.1}},
        {{-6.0, 0.0, 0.0}, {0.2, 0.0, 0.0}, 2, {0.2 - 2.0 * pi, 0.0, 0.0}},
        // The equivalent triple is closer: heading+pi, pi-pitch, bank+pi.
        {{3.0, 2.9, 3.1}, {-0.1, 0.2, 0.0}, 6, {-0.1 + pi, pi - 0.2, pi}},
        // Orders 0 and 3 turn the first angle over; 1 and 4 the third.
        {{3.0, 3.0, 3.0}, {0.1, 0.0, 0.0}, 0, {pi - 0.1, pi, pi}},
        {{3.0, 3.0, 3.0}, {0.0, 0.0, 0.1}, 4, {pi, pi, pi - 0.1}},
        // The zero triple's alternative is half a turn off on every angle.
        {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 6, {0.0, 0.0, 0.0}},
    };
    for (const Case& c : cases) {
        const GeVector got = GetOptimalAngle(c.previous, c.angles, c.order);
        EXPECT_NEAR(got.x, c.expected.x, 1e-12) << "order " << c.order;
        EXPECT_NEAR(got.y, c.expected.y, 1e-12) << "order " << c.order;
        EXPECT_NEAR(got.z, c.expected.z, 1e-12) << "order " << c.order;
        // Whatever triple is chosen, it is the same rotation.
        EXPECT_LT(RtMatrixDistance(HPBToMatrix(got, c.order), HPBToMatrix(c.angles, c.order)), 1e-12);
    }
}

TEST(C4DRotation, MatrixHelpers)
{
    const GeMatrix m(GeVector(1.0, -2.0, 3.0), GeVector(0.0, 2.0, 0.5), GeVector(-1.5, 0.0, 0.0),
                     GeVector(0.3, 0.4, -2.0));
    const GeMatrix product = MatrixMultiply(m, MatrixInvert(m));
    EXPECT_LT(RtMatrixDistance(product, GeMatrix()), 1e-12);
    EXPECT_LT(RtMatrixDistance(MatrixMultiply(MatrixInvert(m), m), GeMatrix()), 1e-12);
    // b applies first: a point through the product equals a after b.
    const GeMatrix b(GeVector(0.5, 0.5, 0.0), GeVector(1.0, 0.0, 0.0), GeVector(0.0, 0.0, 1.0), GeVector(0.0, -1.0, 0.0));
    const GeVector p(0.7, -0.2, 1.9);
    const GeVector viaProduct = MatrixApplyPoint(MatrixMultiply(m, b), p);
    const GeVector stepwise = MatrixApplyPoint(m, MatrixApplyPoint(b, p));
    EXPECT_NEAR(viaProduct.x, stepwise.x, 1e-12);
    EXPECT_NEAR(viaProduct.y, stepwise.y, 1e-12);
    EXPECT_NEAR(viaProduct.z, stepwise.z, 1e-12);

    // A zero axis has no inverse: the identity comes back.
    GeMatrix flat = m;
    flat.axis2 = GeVector();
    EXPECT_TRUE(IsEqual(MatrixInvert(flat), GeMatrix()));

    const GeMatrix scale = MatrixScale({2.0, -3.0, 4.0});
    EXPECT_TRUE(IsEqual(scale, GeMatrix({}, {2.0, 0.0, 0.0}, {0.0, -3.0, 0.0}, {0.0, 0.0, 4.0})));

    // The orthogonality test is signed: large negative products pass.
    struct Ortho {
        GeVector x, y, z;
        bool expected;
    } ortho[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true},
        {{1, 0, 0}, {-0.5, 1, 0}, {0, 0, 1}, true},
        {{1, 0, 0}, {0.5, 1, 0}, {0, 0, 1}, false},
        {{1, 0, 0}, {0, 1, 0}, {0, 0.02, 1}, false},
    };
    for (const Ortho& o : ortho) EXPECT_EQ(IsNearlyOrthogonal(GeMatrix({}, o.x, o.y, o.z)), o.expected);

    EXPECT_EQ(SafeAsin(1.5), kRtPi / 2.0);
    EXPECT_EQ(SafeAsin(-1.0), -kRtPi / 2.0);
    EXPECT_EQ(SafeAsin(0.5), std::asin(0.5));
}

TEST(C4DRotation, RandomSequenceMatchesPythonModel)
{
    // The model: 31-bit state, step (state + 1) * 69069, divided by 2^31 + 1.
    const std::string script =
        "import sys\n"
        "for seed in (100, 104640, 117641, -5, 2147483647, 0):\n"
        "    s = seed\n"
        "    out = []\n"
        "    for i in range(40):\n"
        "        s = (((s + 1) * 69069) & 0xFFFFFFFF) & 0x7FFFFFFF\n"
        "        v = s / 2147483649.0\n"
        "        out.append(repr(v if i % 2 == 0 else v * 2 - 1))\n"
        "    print(' '.join(out))\n";
    const std::string out = TessTest::ShellOutput("python3 -c \"" + script + "\"");
    std::istringstream lines(out);
    const int32_t seeds[] = {100, 104640, 117641, -5, 2147483647, 0};
    for (int32_t seed : seeds) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << out;
        std::istringstream values(line);
        GeRandom random;
        if (seed != 100) random.Seed(seed); // 100 is the fresh generator's seed
        for (int i = 0; i < 40; ++i) {
            double expected = 0.0;
            ASSERT_TRUE(values >> expected);
            const double got = i % 2 == 0 ? random.Get01() : random.Get11();
            EXPECT_EQ(got, expected) << "seed " << seed << " step " << i;
            if (i % 2 == 0) {
                EXPECT_GE(got, 0.0);
                EXPECT_LT(got, 1.0);
            }
        }
    }
    GeRandom fresh;
    EXPECT_EQ(fresh.Get01(), 6975969 / 2147483649.0);
}

} // namespace
