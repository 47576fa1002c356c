#pragma once
// "Flat Colour": the node type of the flat colour generator. It owns one
// Fwd::ClearGeneratorNode; every property and its push come from the
// generator base.

#include "fwd/generators/ClearGeneratorNode.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

class FwdClearGeneratorNode : public GeneratorTypeOf<FwdClearGeneratorNode, Fwd::ClearGeneratorNode> {
public:
    static constexpr const char* kClassId = "CE4BE790-4D41-4BAF-B68D-4D3BAE1E5B2A";
};

} // namespace Tessarine::FwdFX
