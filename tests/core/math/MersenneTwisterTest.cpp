/*
 * Checks the generator's seeding, its raw draws against std::mt19937, and the float and Gaussian
 * values derived from those draws.
 */
#include "core/math/MersenneTwister.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

using namespace Tessarine::Core;

namespace {

TEST(MersenneTwisterTest, SeedKeepsWordZeroOddAndMultipliesOn)
{
    MersenneTwister twister;
    // The seed's lowest bit is set, so 10 becomes 11 while the odd 7 stays. Each further word is
    // the previous one times 69069, modulo 2^32.
    twister.Seed(10);
    EXPECT_EQ(twister.GetState()[0], 11u);
    EXPECT_EQ(twister.GetState()[1], 11u * 69069u);
    twister.Seed(7);
    EXPECT_EQ(twister.GetState()[0], 7u);
    EXPECT_EQ(twister.GetState()[623], twister.GetState()[622] * 69069u);
}

// The standard library's MT19937, loaded with the same 624 words, gives the
// same draws: the regeneration and tempering are the reference ones.
TEST(MersenneTwisterTest, DrawsMatchTheStandardLibrarysEngineFromTheSameState)
{
    for (uint32_t seed : {1u, 4357u, 0xDEADBEEFu}) {
        MersenneTwister twister(seed);
        std::stringstream state;
        for (int i = 0; i < MersenneTwister::StateSize; ++i) state << twister.GetState()[i] << ' ';
        std::mt19937 reference;
        state >> reference;
        // 2000 draws go past three blocks of 624, so the state is regenerated repeatedly.
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(twister.NextUInt(), reference()) << i;
    }
}

TEST(MersenneTwisterTest, FloatsAndGaussians)
{
    MersenneTwister twister(42);
    MersenneTwister copy(42);
    for (int i = 0; i < 100; ++i) {
        const float f = twister.NextFloat();
        // One float takes one draw, scaled by 2^-32. The largest draws round up to 2^32 as floats,
        // so 1.0 itself can occur.
        EXPECT_EQ(f, float(copy.NextUInt()) * 2.3283064365386963e-10f);
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
    }
    double sum = 0, squares = 0;
    const int n = 40000;
    for (int i = 0; i < n; ++i) {
        const double g = twister.NextGaussian(3.0f, 0.5f);
        sum += g;
        squares += (g - 3.0) * (g - 3.0);
    }
    // The standard error of the mean is 0.5 / sqrt(40000) = 0.0025, a quarter of the tolerance.
    EXPECT_NEAR(sum / n, 3.0, 0.01);
    EXPECT_NEAR(std::sqrt(squares / n), 0.5, 0.01);
}

} // namespace
