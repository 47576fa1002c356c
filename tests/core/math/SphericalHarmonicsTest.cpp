/*
 * Checks the nine-term spherical harmonics basis, the projection of lights into it and the
 * irradiance read back from it. Lights are accumulated into nine coefficients, one per basis
 * function, and evaluation combines those with the basis taken in the direction of the normal. The
 * expected numbers are worked out from the band constants, so the order and the signs of the
 * functions matter to every test that indexes a coefficient.
 */
#include "core/math/SphericalHarmonics.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Tessarine::Core;

namespace {

TEST(SphericalHarmonicsTest, BasisAlongZ)
{
    float basis[9];
    SHEvalDirection9(0.0f, 0.0f, 1.0f, basis);
    // Only the functions symmetric about z survive along that axis, at indices 0, 2 and 6. The
    // last is 0.3153916 * (3 * 1 - 1) = 0.6307831.
    const float expected[9] = {0.2820948f, 0, 0.48860252f, 0, 0, 0, 0.6307831f, 0, 0};
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(basis[k], expected[k], 1e-6f) << k;

    float four[4];
    SHEvalDirection4(0.6f, -0.8f, 0.0f, four);
    SHEvalDirection9(0.6f, -0.8f, 0.0f, basis);
    // The short form must agree bit for bit with the start of the long one.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(four[k], basis[k]);
}

// Over the sphere the nine functions are orthonormal: a quadrature on a
// Fibonacci lattice checks every constant and sign convention at once.
TEST(SphericalHarmonicsTest, BasisIsOrthonormalOverTheSphere)
{
    const int n = 40000;
    double gram[9][9] = {};
    const double golden = std::numbers::pi * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < n; ++i) {
        // Heights are taken at the middle of each slice, from 0.999975 down to -0.999975, so the
        // square root below never sees a negative number.
        const double z = 1.0 - (2.0 * i + 1.0) / n;
        const double r = std::sqrt(1.0 - z * z);
        float basis[9];
        SHEvalDirection9(float(r * std::cos(golden * i)), float(r * std::sin(golden * i)), float(z),
                         basis);
        for (int a = 0; a < 9; ++a)
            for (int b = 0; b < 9; ++b) gram[a][b] += double(basis[a]) * basis[b];
    }
    // Each lattice point stands for an area of 4 pi / n, which turns the sums into integrals.
    for (int a = 0; a < 9; ++a)
        for (int b = 0; b < 9; ++b)
            EXPECT_NEAR(gram[a][b] * 4.0 * std::numbers::pi / n, a == b ? 1.0 : 0.0, 2e-3)
                << a << "," << b;
}

TEST(SphericalHarmonicsTest, LightFromAboveGivesItsIrradianceBack)
{
    Vector4 coefficients[9];
    SHAddLight(coefficients, Vector3(0, 0, 1), Vector4(1, 1, 1, 1));
    Vector3 rgb[9];
    for (int k = 0; k < 9; ++k) rgb[k] = Vector3(coefficients[k].x, coefficients[k].y, coefficients[k].z);
    float basis[9];
    SHEvalDirection9(0, 0, 1, basis);
    Vector3 irradiance;
    SHEvaluateIrradiance(irradiance, rgb, basis);
    // The bands are weighted 1, 2/3 and 1/4, and the bracket comes to 17 / (16 pi). The leading
    // factor 16 pi / 17 cancels it, so a unit light seen head on gives an irradiance of 1.
    const float expected = 16.0f * 3.1415927f / 17.0f *
                           (0.2820948f * 0.2820948f + 2.0f / 3.0f * 0.48860252f * 0.48860252f +
                            0.25f * 0.6307831f * 0.6307831f);
    EXPECT_NEAR(irradiance.x, expected, 1e-5f);
    EXPECT_NEAR(irradiance.z, expected, 1e-5f);
    EXPECT_NEAR(coefficients[0].w, 2.956793f * 0.2820948f, 1e-6f);

    // The weighted form adds with its own weight; a second light adds on.
    Vector4 weighted[9];
    SHAddLightWeighted(weighted, Vector3(0, 0, 1), Vector4(2, 0, 0, 0), 1.0f);
    SHAddLightWeighted(weighted, Vector3(1, 0, 0), Vector4(2, 0, 0, 0), 1.0f);
    EXPECT_NEAR(weighted[0].x, 4.0f * 0.2820948f, 1e-6f);
    // Function 3 is proportional to -x, so the light along z adds nothing and the whole value
    // comes from the second light.
    EXPECT_NEAR(weighted[3].x, 2.0f * -0.48860252f, 1e-6f);
    EXPECT_EQ(weighted[3].y, 0.0f);
}

TEST(SphericalHarmonicsTest, BandNormalisationAndWindowSteps)
{
    // The three values follow 2 (2l + 1) sqrt((2l + 1) pi) for band l.
    EXPECT_NEAR(SHBandNormalisation(0), 2.0f * std::sqrt(3.1415927f), 1e-5f);
    EXPECT_NEAR(SHBandNormalisation(1), 6.0f * std::sqrt(3.0f * 3.1415927f), 1e-5f);
    EXPECT_NEAR(SHBandNormalisation(2), 10.0f * std::sqrt(5.0f * 3.1415927f), 1e-4f);
    // The steps change between 2 and 3 and between 4 and 5. The outer entries, -1 and 40, show
    // that the end values extend beyond that range.
    const struct { int n; float step; } steps[] = {{-1, 0.75f}, {2, 0.75f},     {3, 1.0625f},
                                                   {4, 1.0625f}, {5, 0.96875f}, {40, 0.96875f}};
    for (const auto& s : steps) EXPECT_EQ(SHWindowStep(s.n), s.step) << s.n;
}

} // namespace
