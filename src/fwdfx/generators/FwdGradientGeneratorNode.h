#pragma once
// "Gradient": the node type of the gradient generator. "Inner
// Range", "Outer Range" and "Falloff Power" drive the generator's envelopes;
// "Mode" (0 linear, 1 radial, 2 linear clamped, 3 angular) and
// "Inverted" are copied.

#include "fwd/generators/GradientGeneratorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

using FwdGradientGeneratorNode = DeclaredNodeType<Fwd::GradientGeneratorNodeType, GeneratorTypeOf>;

} // namespace Tessarine::FwdFX
