#pragma once
// "Flat Colour": the node type of the flat colour generator. It owns one
// Fwd::ClearGeneratorNode; every property and its push come from the
// generator base.

#include "fwd/generators/ClearGeneratorNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

using FwdClearGeneratorNode = DeclaredNodeType<Fwd::ClearGeneratorNodeType, GeneratorTypeOf>;

} // namespace Tessarine::FwdFX
