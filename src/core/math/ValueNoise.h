#pragma once
// Value noise in three dimensions from an integer hash of the lattice, and
// its four-octave sum.

#include <cstdint>

namespace Tessarine::Core {

// In (-1, 1]; the offset shifts the lattice hash.
float ValueNoise3D(float x, float y, float z, int32_t offset);
// 0.5 v(p) + 0.25 v(2p) + 0.125 v(4p) + 0.0625 v(8p), offset 0.
float FractalValueNoise3D(float x, float y, float z);

} // namespace Tessarine::Core
