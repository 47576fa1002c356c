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

} // namespace Tessarine::Platform::Gpu
