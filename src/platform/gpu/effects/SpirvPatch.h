#pragma once
// Rewrites of SPIR-V made from HLSL so that GLSL keeps Direct3D's integer
// arithmetic: signed remainders become a - (a / b) * b (GLSL's % is undefined
// for negative operands) and shift counts are masked to the operand width
// (Direct3D uses the low 5 bits of the count).

#include <cstdint>
#include <vector>

namespace Tessarine::Platform::Gpu {

// False when the words are not a SPIR-V module it can read.
bool PatchSpirvIntegerOps(std::vector<uint32_t>& words);

// Direct3D reads 0 past the end of a buffer view and drops writes there;
// GL does neither for storage blocks. Each load and store of an element of
// a buffer's run-time array is bounded by the array's length: one compare
// and one select of the index (element 0 in range), a select of the loaded
// value (zeros past the end; scalars, vectors and structures of them) or a
// branch around the store. Accesses whose pointer goes anywhere else
// (atomics, calls) are left as they are.
bool BoundSpirvBufferAccess(std::vector<uint32_t>& words);

} // namespace Tessarine::Platform::Gpu
