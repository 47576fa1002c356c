#pragma once
// "Grid": the node type of the grid generator. "Line Width",
// "Contrast" and "Hardness" drive the generator's envelopes; "Dimension"
// (the number of axes with lines) is copied.

#include "fwd/generators/GridGeneratorNode.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

class FwdGridGeneratorNode : public FwdBaseGeneratorNode {
public:
    static const char* const kClassId;

    FwdGridGeneratorNode();
    ~FwdGridGeneratorNode() override;

    const char* GetTypeName() const override { return "Grid"; }
    Fwd::GridGeneratorNode& GetGeneratorNode() { return m_node; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    Fwd::GridGeneratorNode m_node;
    // Applied to the grid generator found (the given node or the own one).
    FXBase::PropertyRowsOf<Fwd::GridGeneratorNode, FwdGridGeneratorNode>* m_rows = nullptr;
};

} // namespace Tessarine::FwdFX
