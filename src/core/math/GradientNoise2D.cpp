/*
 * Fills a table with evenly spaced directions, shuffles it by the seed, and blends the
 * contributions of a cell's four corners, first in x and then in y.
 */
#include "core/math/GradientNoise2D.h"

#include "core/math/NoiseHelpers.h"
#include "core/math/Random.h"

#include <cmath>
#include <numbers>

namespace Tessarine::Core {

GradientNoise2D::GradientNoise2D(uint32_t seed)
{
    for (int k = 0; k < TableSize; ++k) {
        const double angle = double(2 * k) * std::numbers::pi / 256.0;
        m_vectors[k] = Vector2(float(std::cos(angle)), float(std::sin(angle)));
    }
    NoiseShuffle(m_vectors, seed, HashIndex);
}

float GradientNoise2D::Evaluate(float x, float y) const
{
    const int ix = FloorToInt(x);
    const int iy = FloorToInt(y);
    const float fx = x - float(ix);
    const float fy = y - float(iy);
    // Corners (1, 0) and (0, 1) share a gradient.
    const unsigned e = unsigned(ix) + unsigned(iy);
    // Cells with equal coordinate sums use the same three vectors: (3, 5) and (4, 4) both read
    // entries 8, 9 and 10.
    const Vector2& g00 = m_vectors[e & 255];
    const Vector2& g1 = m_vectors[(e + 1) & 255];
    const Vector2& g11 = m_vectors[(e + 2) & 255];
    // Each value is the corner's vector dotted with the offset from that corner, so it vanishes at
    // the corner itself.
    const float v00 = g00.x * fx + g00.y * fy;
    const float v10 = g1.x * (fx - 1.0f) + g1.y * fy;
    const float v01 = g1.x * fx + g1.y * (fy - 1.0f);
    const float v11 = g11.x * (fx - 1.0f) + g11.y * (fy - 1.0f);
    const float sx = NoiseFade(fx);
    const float sy = NoiseFade(fy);
    return Lerp(sy, Lerp(sx, v00, v10), Lerp(sx, v01, v11));
}

} // namespace Tessarine::Core
