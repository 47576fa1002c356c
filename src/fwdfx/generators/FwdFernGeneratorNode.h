#pragma once
// "Fern": the node type of the fern generator. Adds the stem and frond
// values ("Length", "Length Randomness", "Line Width", "Child Length
// Scale", "Bend") to the generator base's properties; the ferns' control
// nodes are linked to its "Control Nodes" input.

#include "fwd/generators/FernGeneratorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

using FwdFernGeneratorNode = DeclaredNodeType<Fwd::FernGeneratorNodeType, GeneratorTypeOf>;

} // namespace Tessarine::FwdFX
