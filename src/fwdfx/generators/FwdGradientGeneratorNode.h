#pragma once
// "Gradient": the node type of the gradient generator. "Inner
// Range", "Outer Range" and "Falloff Power" drive the generator's envelopes;
// "Mode" (0 linear, 1 radial, 2 linear clamped, 3 angular) and
// "Inverted" are copied.

#include "fwd/generators/GradientGeneratorNode.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

class FwdGradientGeneratorNode : public FwdBaseGeneratorNode {
public:
    static const char* const kClassId;

    FwdGradientGeneratorNode();
    ~FwdGradientGeneratorNode() override;

    const char* GetTypeName() const override { return "Gradient"; }
    Fwd::GradientGeneratorNode& GetGeneratorNode() { return m_node; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    Fwd::GradientGeneratorNode m_node;
    // Applied to the gradient generator found (the given node or the own one).
    FXBase::PropertyRowsOf<Fwd::GradientGeneratorNode, FwdGradientGeneratorNode>* m_rows = nullptr;
};

} // namespace Tessarine::FwdFX
