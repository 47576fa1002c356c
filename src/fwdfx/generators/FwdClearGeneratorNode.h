#pragma once
// "Flat Colour": the node type of the flat colour generator. It owns one
// Fwd::ClearGeneratorNode; every property and its push come from the
// generator base.

#include "fwd/generators/ClearGeneratorNode.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

class FwdClearGeneratorNode : public FwdBaseGeneratorNode {
public:
    static const char* const kClassId;

    FwdClearGeneratorNode();
    ~FwdClearGeneratorNode() override;

    const char* GetTypeName() const override { return "Flat Colour"; }
    Fwd::ClearGeneratorNode& GetGeneratorNode() { return m_node; }

private:
    Fwd::ClearGeneratorNode m_node;
};

} // namespace Tessarine::FwdFX
