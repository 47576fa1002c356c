/*
 * Finds the largest prime of the form 4k + 3 that does not exceed a number, by binary search in a
 * sorted table. The first call to either public function sieves the table into a function-local
 * static, whose initialisation C++ makes thread-safe. Later calls only read it.
 */
#include "core/math/Primes.h"

#include <algorithm>
#include <vector>

namespace Tessarine::Core {

namespace {

constexpr uint32_t kLargestPrime = 1299827; // the 100,008th prime

const std::vector<uint32_t>& PrimeTable()
{
    static const std::vector<uint32_t> table = [] {
        std::vector<bool> composite(kLargestPrime + 1, false);
        std::vector<uint32_t> primes;
        for (uint32_t i = 2; i <= kLargestPrime; ++i) {
            if (composite[i]) continue;
            if (i % 4 == 3) primes.push_back(i);
            // Smaller multiples were already marked by smaller primes. The 64-bit type is needed
            // because i * i exceeds 32 bits from i = 65536.
            for (uint64_t j = uint64_t(i) * i; j <= kLargestPrime; j += i) composite[size_t(j)] = true;
        }
        return primes;
    }();
    return table;
}

} // namespace

uint32_t FindPrimeBelow(uint32_t n)
{
    const std::vector<uint32_t>& table = PrimeTable();
    if (table.empty()) return 0;
    // For n = 10 the first entry above is 11, so the result is 7; n = 11 returns 11 itself.
    auto above = std::upper_bound(table.begin(), table.end(), n);
    return above == table.begin() ? table.front() : *(above - 1);
}

uint32_t GetPrimeTableSize() { return uint32_t(PrimeTable().size()); }

} // namespace Tessarine::Core
