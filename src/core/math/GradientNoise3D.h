#pragma once
// Improved-noise hashing over 256 random unit vectors drawn from the index
// hash. The permutation stays the identity, so the lattice hash reduces to
// sums of the cell's coordinates.

#include "core/math/Vector3.h"

#include <cstdint>

namespace Tessarine::Core {

class GradientNoise3D {
public:
    static constexpr int TableSize = 256;

    GradientNoise3D() = default;
    // 256 RandomUnitVector3 draws from the seed, then the vectors shuffled
    // from where the draws left the counter.
    explicit GradientNoise3D(uint32_t seed);

    float Evaluate(Vector3 point) const;

    const Vector3* GetVectors() const { return m_vectors; }
    const uint32_t* GetPermutation() const { return m_permutation; }

protected:
    Vector3 m_vectors[TableSize];
    uint32_t m_permutation[TableSize] = {};
};

} // namespace Tessarine::Core
