/*
 * Builds a shuffled slope table and blends the two slope lines around x; masking the cell index
 * makes the noise repeat every 256 units.
 */
#include "core/math/GradientNoise1D.h"

#include "core/math/NoiseHelpers.h"
#include "core/math/Random.h"

#include <cmath>
#include <numbers>

namespace Tessarine::Core {

GradientNoise1D::GradientNoise1D(uint32_t seed)
{
    for (int k = 0; k < TableSize; ++k)
        m_gradients[k] = float(std::cos(double(2 * k) * std::numbers::pi / 256.0));
    NoiseShuffle(m_gradients, seed, HashIndex);
}

float GradientNoise1D::Evaluate(float x) const
{
    const int i = FloorToInt(x);
    const float t = x - float(i);
    const float f = NoiseFade(t);
    // For x = -0.25, t is 0.75 and the slopes are entries 255 and 0.
    return (1.0f - f) * t * m_gradients[i & 255] + f * (t - 1.0f) * m_gradients[(i + 1) & 255];
}

} // namespace Tessarine::Core
