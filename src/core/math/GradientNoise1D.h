#pragma once
// Gradient noise on a line over 256 slopes shuffled with the index hash, so
// that a seed alone reproduces it.

#include <cstdint>

namespace Tessarine::Core {

class GradientNoise1D {
public:
    static constexpr int TableSize = 256;

    GradientNoise1D() = default;
    // Slopes cos(k * 2pi / 256), shuffled from the seed.
    explicit GradientNoise1D(uint32_t seed);

    // Zero at whole x.
    float Evaluate(float x) const;

    const float* GetGradients() const { return m_gradients; }

private:
    float m_gradients[TableSize] = {};
};

} // namespace Tessarine::Core
