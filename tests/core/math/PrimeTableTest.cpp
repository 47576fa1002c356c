/*
 * Checks the table of primes of the form 4k + 3 and the lookup of the largest entry not above a
 * number, using trial division as an independent reference.
 */
#include "core/math/PrimeTable.h"

#include <gtest/gtest.h>

using namespace Tessarine::Core;

namespace {

bool IsPrime(uint32_t n)
{
    if (n < 2) return false;
    for (uint32_t d = 2; d * d <= n; ++d)
        if (n % d == 0) return false;
    return true;
}

TEST(PrimeTableTest, ListHoldsThePrimesOfTheForm4kPlus3)
{
    PrimeTable table;
    ASSERT_EQ(PrimeTable::GetCount(), 50055u);
    const uint32_t* primes = PrimeTable::GetPrimes();
    EXPECT_EQ(primes[0], 3u);
    EXPECT_EQ(primes[1], 7u);
    EXPECT_EQ(primes[2], 11u);
    EXPECT_EQ(primes[3], 19u);
    EXPECT_EQ(primes[4], 23u);
    EXPECT_EQ(primes[50054], 1299827u);
    // The stride samples 51 entries across the whole table, keeping the trial division cheap.
    for (uint32_t i = 0; i < 50055; i += 997) {
        EXPECT_TRUE(IsPrime(primes[i])) << primes[i];
        EXPECT_EQ(primes[i] % 4, 3u);
    }
}

TEST(PrimeTableTest, FloorPrime)
{
    PrimeTable table;
    // Below the table the answer is its first entry, 3, and above it the last. 18 gives 11 because
    // 13 and 17 have the form 4k + 1.
    const struct { uint32_t n, expected; } cases[] = {
        {0, 3},   {2, 3},   {6, 3},   {7, 7},   {10, 7},    {11, 11},
        {18, 11}, {19, 19}, {1299826, 1299811}, {1299827, 1299827}, {2000000, 1299827},
        {0xFFFFFFFFu, 1299827},
    };
    for (const auto& c : cases) EXPECT_EQ(table.FloorPrime(c.n), c.expected) << c.n;

    // Against a search by trial division.
    for (uint32_t n = 7; n < 1200000; n = n * 3 + 17) {
        uint32_t expected = n;
        while (!(IsPrime(expected) && expected % 4 == 3)) --expected;
        EXPECT_EQ(table.FloorPrime(n), expected) << n;
    }
}

} // namespace
