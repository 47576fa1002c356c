/*
 * Hashes the eight lattice corners around a point and blends them with smoothed weights along x,
 * then y, then z. The fractal form sums four calls at doubling frequency and halving weight.
 */
#include "core/math/ValueNoise.h"

#include "core/math/NoiseHelpers.h"

namespace Tessarine::Core {

namespace {

// The lattice hash, in 32-bit wrap-around arithmetic.
float LatticeValue(uint32_t k)
{
    const uint32_t m = k ^ (k << 13);
    return float((m * (m * m * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu);
}

} // namespace

float ValueNoise3D(float x, float y, float z, int32_t offset)
{
    const int ix = FloorToInt(x), iy = FloorToInt(y), iz = FloorToInt(z);
    // Steps of 1, 57 and 113 select the neighbour in x, y and z, so 171 is the opposite corner.
    // Unsigned arithmetic lets negative cells wrap.
    const uint32_t n = uint32_t(ix) + 57u * uint32_t(iy) + 113u * uint32_t(iz) + uint32_t(offset);
    const float sx = SmoothStep(x - float(ix));
    const float sy = SmoothStep(y - float(iy));
    const float sz = SmoothStep(z - float(iz));
    const float front = Lerp(sy, Lerp(sx, LatticeValue(n), LatticeValue(n + 1)),
                             Lerp(sx, LatticeValue(n + 57), LatticeValue(n + 58)));
    const float back = Lerp(sy, Lerp(sx, LatticeValue(n + 113), LatticeValue(n + 114)),
                            Lerp(sx, LatticeValue(n + 170), LatticeValue(n + 171)));
    // Hash values run from 0 to about 2^31, so dividing by 2^30 gives 0 to 2.
    return 1.0f - Lerp(sz, front, back) / 1073741824.0f;
}

float FractalValueNoise3D(float x, float y, float z)
{
    return 0.5f * ValueNoise3D(x, y, z, 0) + 0.25f * ValueNoise3D(2.0f * x, 2.0f * y, 2.0f * z, 0) +
           0.125f * ValueNoise3D(4.0f * x, 4.0f * y, 4.0f * z, 0) +
           0.0625f * ValueNoise3D(8.0f * x, 8.0f * y, 8.0f * z, 0);
}

} // namespace Tessarine::Core
