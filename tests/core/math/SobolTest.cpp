/*
 * Compares the Sobol sampler with recorded SciPy values, then checks its generator matrices and
 * its handling of bad dimensions directly. A sample is the XOR of the matrix columns picked by the
 * set bits of the index, XORed with an optional scramble and scaled from 32 bits to a fraction.
 * The tests recompute that from the table itself where the index is too large for the recorded
 * points. They compare floats exactly, so scaling must go through the same conversion on both
 * sides.
 */
#include "core/math/Sobol.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Tessarine::Core;

namespace {

// A power of two, so multiplying by it only changes the exponent of the float and adds no
// rounding. The recorded values end in enough zero bits to convert to float exactly as well.
constexpr float TwoToMinus32 = 2.3283064365386963e-10f;

// scipy.stats.qmc.Sobol(d=1024, scramble=False, bits=32), recorded by
// scripts/gen-sobol-table.py --test-values: {point k, dimension, value * 2^32}.
// SciPy walks the points in Gray-code order: its point k is our index k ^ (k >> 1).
const struct { uint32_t point; uint32_t dimension; uint32_t value; } g_scipyPoints[] = {
    {0u, 0, 0x00000000u},
    {0u, 1, 0x00000000u},
    {0u, 2, 0x00000000u},
    {0u, 3, 0x00000000u},
    {0u, 10, 0x00000000u},
    {0u, 100, 0x00000000u},
    {0u, 511, 0x00000000u},
    {0u, 1023, 0x00000000u},
    {1u, 0, 0x80000000u},
    {1u, 1, 0x80000000u},
    {1u, 2, 0x80000000u},
    {1u, 3, 0x80000000u},
    {1u, 10, 0x80000000u},
    {1u, 100, 0x80000000u},
    {1u, 511, 0x80000000u},
    {1u, 1023, 0x80000000u},
    {2u, 0, 0xC0000000u},
    {2u, 1, 0x40000000u},
    {2u, 2, 0x40000000u},
    {2u, 3, 0x40000000u},
    {2u, 10, 0xC0000000u},
    {2u, 100, 0x40000000u},
    {2u, 511, 0xC0000000u},
    {2u, 1023, 0xC0000000u},
    {3u, 0, 0x40000000u},
    {3u, 1, 0xC0000000u},
    {3u, 2, 0xC0000000u},
    {3u, 3, 0xC0000000u},
    {3u, 10, 0x40000000u},
    {3u, 100, 0xC0000000u},
    {3u, 511, 0x40000000u},
    {3u, 1023, 0x40000000u},
    {4u, 0, 0x60000000u},
    {4u, 1, 0x60000000u},
    {4u, 2, 0xA0000000u},
    {4u, 3, 0xE0000000u},
    {4u, 10, 0xE0000000u},
    {4u, 100, 0xA0000000u},
    {4u, 511, 0x60000000u},
    {4u, 1023, 0xE0000000u},
    {5u, 0, 0xE0000000u},
    {5u, 1, 0xE0000000u},
    {5u, 2, 0x20000000u},
    {5u, 3, 0x60000000u},
    {5u, 10, 0x60000000u},
    {5u, 100, 0x20000000u},
    {5u, 511, 0xE0000000u},
    {5u, 1023, 0x60000000u},
    {6u, 0, 0xA0000000u},
    {6u, 1, 0x20000000u},
    {6u, 2, 0xE0000000u},
    {6u, 3, 0xA0000000u},
    {6u, 10, 0x20000000u},
    {6u, 100, 0xE0000000u},
    {6u, 511, 0xA0000000u},
    {6u, 1023, 0x20000000u},
    {7u, 0, 0x20000000u},
    {7u, 1, 0xA0000000u},
    {7u, 2, 0x60000000u},
    {7u, 3, 0x20000000u},
    {7u, 10, 0xA0000000u},
    {7u, 100, 0x60000000u},
    {7u, 511, 0x20000000u},
    {7u, 1023, 0xA0000000u},
    {1000u, 0, 0x38400000u},
    {1000u, 1, 0x18C00000u},
    {1000u, 2, 0x84C00000u},
    {1000u, 3, 0xAD400000u},
    {1000u, 10, 0x15C00000u},
    {1000u, 100, 0xC4C00000u},
    {1000u, 511, 0x65400000u},
    {1000u, 1023, 0xB6C00000u},
    {123457u, 0, 0x86C88000u},
    {123457u, 1, 0xAEC88000u},
    {123457u, 2, 0xCEA88000u},
    {123457u, 3, 0xF3478000u},
    {123457u, 10, 0xFFC58000u},
    {123457u, 100, 0x08148000u},
    {123457u, 511, 0x7F588000u},
    {123457u, 1023, 0xF26C8000u},
    {65543u, 0, 0x20018000u},
    {65543u, 1, 0xDFFF8000u},
    {65543u, 2, 0x18D58000u},
    {65543u, 3, 0xC38A8000u},
    {65543u, 10, 0xB2028000u},
    {65543u, 100, 0xF1B78000u},
    {65543u, 511, 0x3AB18000u},
    {65543u, 1023, 0xE77B8000u},
};

TEST(SobolTest, MatchesSciPysSequence)
{
    for (const auto& p : g_scipyPoints) {
        // Turns SciPy's position into our index. Point 2 becomes 2 ^ 1 = 3, which in dimension 0
        // picks columns 0x80000000 and 0x40000000, and their XOR is the recorded 0xC0000000.
        const uint64_t index = p.point ^ (p.point >> 1);
        EXPECT_EQ(Sobol::Sample(index, p.dimension), float(p.value) * TwoToMinus32)
            << "point " << p.point << " dimension " << p.dimension;
    }
}

TEST(SobolTest, FirstIndicesAndColumns)
{
    // Index 0 picks no column, so only the scramble remains: 0x40000000 is a quarter of 2^32 and
    // gives 0.25. Index 1 picks column 0 alone, which is 0x80000000 in these dimensions and gives
    // 0.5.
    for (uint32_t d : {0u, 1u, 2u, 500u, 1023u}) {
        EXPECT_EQ(Sobol::Sample(0, d), 0.0f);
        EXPECT_EQ(Sobol::Sample(0, d, 0x40000000u), 0.25f);
        EXPECT_EQ(Sobol::Sample(1, d), 0.5f);
        EXPECT_EQ(Sobol::Sample(1, d, 0x80000000u), 0.0f); // the scramble is XORed in
    }
    // Index 2 picks column 1 alone, the first place where dimensions 0 and 1 differ: 0x40000000
    // against 0xC0000000.
    EXPECT_EQ(Sobol::Sample(2, 0), 0.25f);
    EXPECT_EQ(Sobol::Sample(2, 1), 0.75f);

    // The matrices lie in one flat array, so the columns of dimension d start at d * size.
    const uint32_t* dim1 = Sobol::Matrices::matrices + 1 * Sobol::Matrices::size;
    const uint32_t* dim2 = Sobol::Matrices::matrices + 2 * Sobol::Matrices::size;
    // In dimension 1 each column is the previous one XORed with itself shifted right by one:
    // 0xC0000000 ^ 0x60000000 = 0xA0000000, then 0xA0000000 ^ 0x50000000 = 0xF0000000.
    const uint32_t expected1[] = {0x80000000u, 0xC0000000u, 0xA0000000u, 0xF0000000u};
    const uint32_t expected2[] = {0x80000000u, 0xC0000000u, 0x60000000u, 0x90000000u};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dim1[i], expected1[i]);
        EXPECT_EQ(dim2[i], expected2[i]);
    }

    // Indices of 2^32 and above use columns 32 to 51: the van der Corput
    // columns there are 0, the others go on with the recurrence.
    EXPECT_EQ(Sobol::Sample(uint64_t(1) << 32, 0), 0.0f);
    EXPECT_EQ(Sobol::Sample(uint64_t(1) << 32, 1), float(dim1[32]) * TwoToMinus32);
    // Bits 51 and 0 are set, so the last column must be combined with the first and not replace
    // it.
    EXPECT_EQ(Sobol::Sample((uint64_t(1) << 51) | 1, 1), float(dim1[51] ^ dim1[0]) * TwoToMinus32);
    // Bits past the last column are not used.
    EXPECT_EQ(Sobol::Sample((uint64_t(1) << 63) | 1, 7), 0.5f);
}

TEST(SobolTest, DimensionPastTheTableIsLoggedAndGivesZero)
{
    TessTest::LogCapture capture(true);
    // 1023 is the last dimension in the table. The values matter less here than the empty log
    // after the calls.
    EXPECT_EQ(Sobol::Sample(3, 1023), Sobol::Sample(3, 1023));
    EXPECT_TRUE(capture.Records().empty());
    EXPECT_EQ(Sobol::Sample(3, 1024), 0.0f);
    // The scramble is not applied on this path; otherwise the result would be 0x12345678 scaled,
    // not zero.
    EXPECT_EQ(Sobol::Sample(3, 0xFFFFFFFFu, 0x12345678u), 0.0f);
    // One record for each of the two bad calls, and none for the valid ones before them.
    ASSERT_EQ(capture.Records().size(), 2u);
    EXPECT_EQ(capture.Records()[0].level, 2);
    EXPECT_EQ(capture.Records()[0].file, "Math\\Sobol");
    EXPECT_EQ(capture.Records()[0].condition, "dimension < Sobol::Matrices::num_dimensions");
}

} // namespace
