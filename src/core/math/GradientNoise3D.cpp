/*
 * Draws random unit vectors from a seed, shuffles them, and blends the contributions of a cell's
 * eight corners in x, y and z.
 */
#include "core/math/GradientNoise3D.h"

#include "core/math/NoiseHelpers.h"
#include "core/math/Random.h"

namespace Tessarine::Core {

GradientNoise3D::GradientNoise3D(uint32_t seed)
{
    uint32_t counter = seed;
    for (auto& v : m_vectors)
        RandomUnitVector3(v, counter);
    for (uint32_t i = 0; i < TableSize; ++i)
        m_permutation[i] = i;
    // Continues from the counter the draws have moved on, so the draws must come first for a seed
    // to reproduce the same table.
    NoiseShuffle(m_vectors, counter, HashIndex);
}

float GradientNoise3D::Evaluate(Vector3 point) const
{
    const uint32_t* P = m_permutation;
    const int ix = FloorToInt(point.x), iy = FloorToInt(point.y), iz = FloorToInt(point.z);
    const uint32_t X = uint32_t(ix), Y = uint32_t(iy), Z = uint32_t(iz);
    const float fx = point.x - float(ix), fy = point.y - float(iy), fz = point.z - float(iz);

    // Sums can pass 255, so every lookup masks its index. With the identity permutation, cell (1,
    // 2, 3) gives AA = 6 for its lowest corner and BB + 1 = 9 for the opposite one.
    const uint32_t A = P[X & 255] + Y, AA = P[A & 255] + Z, AB = P[(A + 1) & 255] + Z;
    const uint32_t B = P[(X + 1) & 255] + Y, BA = P[B & 255] + Z, BB = P[(B + 1) & 255] + Z;
    auto corner = [&](uint32_t hash, float dx, float dy, float dz) {
        const Vector3& g = m_vectors[P[hash & 255] & 255];
        return g.x * (fx - dx) + g.y * (fy - dy) + g.z * (fz - dz);
    };
    const float u = NoiseFade(fx), v = NoiseFade(fy), w = NoiseFade(fz);
    const float near = Lerp(v, Lerp(u, corner(AA, 0, 0, 0), corner(BA, 1, 0, 0)),
                            Lerp(u, corner(AB, 0, 1, 0), corner(BB, 1, 1, 0)));
    const float far = Lerp(v, Lerp(u, corner(AA + 1, 0, 0, 1), corner(BA + 1, 1, 0, 1)),
                           Lerp(u, corner(AB + 1, 0, 1, 1), corner(BB + 1, 1, 1, 1)));
    return Lerp(w, near, far);
}

} // namespace Tessarine::Core
