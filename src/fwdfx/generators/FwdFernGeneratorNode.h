#pragma once
// "Fern": the node type of the fern generator. Adds the stem and frond
// values ("Length", "Length Randomness", "Line Width", "Child Length
// Scale", "Bend") to the generator base's properties; the ferns' control
// nodes are linked to its "Control Nodes" input.

#include "fwd/generators/FernGeneratorNode.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

class FwdFernGeneratorNode : public FwdBaseGeneratorNode {
public:
    static const char* const kClassId;

    FwdFernGeneratorNode();
    ~FwdFernGeneratorNode() override;

    const char* GetTypeName() const override { return "Fern"; }
    Fwd::FernGeneratorNode& GetGeneratorNode() { return m_node; }

private:
    Fwd::FernGeneratorNode m_node;
};

} // namespace Tessarine::FwdFX
