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
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::FernGeneratorNode& GetGeneratorNode() { return m_node; }

private:
    float m_length = 1.0f;
    float m_lengthRandomness = 0.5f;
    float m_lineWidth = 0.5f;
    float m_childLengthScale = 0.4f;
    float m_bend = 0.5f;
    Fwd::FernGeneratorNode m_node;
};

} // namespace Tessarine::FwdFX
