#pragma once
// The shared table of primes congruent to 3 modulo 4 among the first
// 100,008 primes (2 to 1,299,827): 50,055 entries in increasing order, made
// on first use. Cloners shuffle their sources by the quadratic residues of
// such a prime.

#include <cstdint>

namespace Tessarine::Core {

// The largest entry not above n: 3 below 7, 1,299,827 at or above it.
uint32_t FindPrimeBelow(uint32_t n);
// The number of entries of the table.
uint32_t GetPrimeTableSize();

} // namespace Tessarine::Core
