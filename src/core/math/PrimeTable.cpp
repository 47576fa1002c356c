#include "core/math/PrimeTable.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Tessarine::Core {

uint32_t PrimeTable::s_primes[PrimeTable::MaxCount];
uint32_t PrimeTable::s_count = 0;

void PrimeTable::Build()
{
    // A sieve over the range of the first 100,008 primes.
    std::vector<bool> composite(LargestPrime + 1, false);
    uint32_t count = 0;
    for (uint32_t p = 2; p <= LargestPrime; ++p) {
        if (composite[p]) continue;
        for (uint64_t m = uint64_t(p) * p; m <= LargestPrime; m += p)
            composite[m] = true;
        if (p % 4 == 3 && count < MaxCount) s_primes[count++] = p;
    }
    s_count = count;
}

PrimeTable::PrimeTable()
{
    static std::once_flag built;
    std::call_once(built, [] {
        if (s_count == 0) Build();
    });
}

uint32_t PrimeTable::FloorPrime(uint32_t n) const
{
    if (s_count == 0) return 0;
    if (n >= s_primes[s_count - 1]) return s_primes[s_count - 1];
    // The first listed prime above n; the one before it is the answer.
    const uint32_t* above = std::upper_bound(s_primes, s_primes + s_count, n);
    return above == s_primes ? s_primes[0] : above[-1];
}

} // namespace Tessarine::Core
