#pragma once
// Improved-noise hashing in four dimensions over 256 random unit vectors
// drawn from the index hash and a permutation shuffled from the same seed.

#include "core/math/Vector4.h"

#include <cstdint>

namespace Tessarine::Core {

class GradientNoise4D {
public:
    static constexpr int TableSize = 256;

    GradientNoise4D() = default;
    // 256 RandomUnitVector4 draws from the seed, then the permutation
    // shuffled from where the draws left the counter.
    explicit GradientNoise4D(uint32_t seed);

    float Evaluate(Vector4 point) const;

    const Vector4* GetVectors() const { return m_vectors; }
    const uint32_t* GetPermutation() const { return m_permutation; }

private:
    Vector4 m_vectors[TableSize];
    uint32_t m_permutation[TableSize] = {};
};

} // namespace Tessarine::Core
