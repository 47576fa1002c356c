#include "core/math/GradientNoise4D.h"

#include "core/math/NoiseHelpers.h"
#include "core/math/Random.h"

namespace Tessarine::Core {

GradientNoise4D::GradientNoise4D(uint32_t seed)
{
    uint32_t counter = seed;
    for (auto& v : m_vectors)
        RandomUnitVector4(v, counter);
    for (uint32_t i = 0; i < TableSize; ++i)
        m_permutation[i] = i;
    NoiseShuffle(m_permutation, counter, HashIndex);
}

float GradientNoise4D::Evaluate(Vector4 point) const
{
    const uint32_t* P = m_permutation;
    const int ix = FloorToInt(point.x), iy = FloorToInt(point.y);
    const int iz = FloorToInt(point.z), iw = FloorToInt(point.w);
    const uint32_t cell[4] = {uint32_t(ix), uint32_t(iy), uint32_t(iz), uint32_t(iw)};
    const float f[4] = {point.x - float(ix), point.y - float(iy), point.z - float(iz),
                        point.w - float(iw)};

    // Corner c (bit 0 x, bit 1 y, bit 2 z, bit 3 w): each level hashes the one
    // before plus the next cell coordinate, as the three-dimensional form does.
    float values[16];
    for (int c = 0; c < 16; ++c) {
        uint32_t hash = P[(cell[0] + (c & 1)) & 255];
        for (int axis = 1; axis < 4; ++axis)
            hash = P[(hash + cell[axis] + ((c >> axis) & 1)) & 255];
        const Vector4& g = m_vectors[hash & 255];
        values[c] = g.x * (f[0] - float(c & 1)) + g.y * (f[1] - float((c >> 1) & 1)) +
                    g.z * (f[2] - float((c >> 2) & 1)) + g.w * (f[3] - float((c >> 3) & 1));
    }
    // Blend in x, then y, z and w.
    for (int axis = 0, count = 16; axis < 4; ++axis, count /= 2) {
        const float s = NoiseFade(f[axis]);
        for (int c = 0; c < count / 2; ++c)
            values[c] = Lerp(s, values[2 * c], values[2 * c + 1]);
    }
    return values[0];
}

} // namespace Tessarine::Core
