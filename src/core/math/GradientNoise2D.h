#pragma once
// Gradient noise in the plane over 256 unit vectors shuffled with the index
// hash. The lattice hash is the sum of the cell's coordinates.

#include "core/math/Vector2.h"

#include <cstdint>

namespace Tessarine::Core {

class GradientNoise2D {
public:
    static constexpr int TableSize = 256;

    GradientNoise2D() = default;
    // Vectors (cos, sin) of k * 2pi / 256, shuffled from the seed.
    explicit GradientNoise2D(uint32_t seed);

    // Zero at whole points.
    float Evaluate(float x, float y) const;

    const Vector2* GetVectors() const { return m_vectors; }

protected:
    Vector2 m_vectors[TableSize];
};

} // namespace Tessarine::Core
