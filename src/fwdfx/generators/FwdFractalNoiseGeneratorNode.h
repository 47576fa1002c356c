#pragma once
// "Fractal Noise": the node type of the fractal noise generator.
// "Amount", "Noise Threshold", "Noise Scale", "Lacunarity", "Gain" and
// "Animation Speed" drive the generator's envelopes; "Num Octaves" is
// copied (the generator clamps it to 1..16).

#include "fwd/generators/FractalNoiseGeneratorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

using FwdFractalNoiseGeneratorNode = DeclaredNodeType<Fwd::FractalNoiseGeneratorNodeType, GeneratorTypeOf>;

} // namespace Tessarine::FwdFX
