#pragma once
// Small scalar helpers of the noise generators.

#include "core/math/Truncate.h"

namespace Tessarine::Core {

// floor(x) as an int; values beyond the int range are held at its ends and
// NaN gives 0, so lattice indices of bad input stay defined.
inline int FloorToInt(float x)
{
    const int32_t t = TruncateToInt(x);
    return (float(t) > x && t != INT32_MIN) ? t - 1 : t;
}

// a + (b - a) * t
inline float Lerp(float t, float a, float b) { return a + (b - a) * t; }

// The cubic (3 - 2t) * t^2.
inline float SmoothStep(float t) { return (3.0f - 2.0f * t) * t * t; }

// The quintic 6t^5 - 15t^4 + 10t^3.
inline float NoiseFade(float t) { return (10.0f - t * (15.0f - 6.0f * t)) * t * t * t; }

// The shuffle of the hash-seeded tables: for i = 1 .. 255, swap entries i and
// HashIndex(seed + i - 1) mod (i + 1).
template <typename T, typename Hash>
void NoiseShuffle(T* entries, unsigned seed, Hash hash)
{
    for (unsigned i = 1; i < 256; ++i, ++seed) {
        const unsigned j = hash(seed) % (i + 1);
        const T swapped = entries[i];
        entries[i] = entries[j];
        entries[j] = swapped;
    }
}

} // namespace Tessarine::Core
