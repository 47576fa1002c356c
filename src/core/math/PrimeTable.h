#pragma once
// The primes of the form 4k + 3 up to 1,299,827 (the 100,008th prime), for
// the sizes of cloners and emitters. The list is process-wide and built once.

#include <cstdint>

namespace Tessarine::Core {

class PrimeTable {
public:
    static constexpr uint32_t LargestPrime = 1299827u;

    // Builds the list on first use.
    PrimeTable();

    // Keeps, in order, the primes p <= LargestPrime with p mod 4 = 3.
    static void Build();

    // The largest listed prime <= n: 3 for every n below 7, LargestPrime for
    // every n at or above it, 0 while the list is empty.
    uint32_t FloorPrime(uint32_t n) const;

    static uint32_t GetCount() { return s_count; }
    static const uint32_t* GetPrimes() { return s_primes; }

private:
    static constexpr uint32_t MaxCount = 50055;
    static uint32_t s_primes[MaxCount];
    static uint32_t s_count;
};

} // namespace Tessarine::Core
