#pragma once
// "Grid": the node type of the grid generator. "Line Width",
// "Contrast" and "Hardness" drive the generator's envelopes; "Dimension"
// (the number of axes with lines) is copied.

#include "fwd/generators/GridGeneratorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

using FwdGridGeneratorNode = DeclaredNodeType<Fwd::GridGeneratorNodeType, GeneratorTypeOf>;

} // namespace Tessarine::FwdFX
