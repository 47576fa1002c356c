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
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    Fwd::GradientGeneratorNode m_node;
    int32_t m_mode = 0, m_inverted = 0;
    float m_inner = 0.0f, m_outer = 1.0f, m_power = 1.0f;
};

} // namespace Tessarine::FwdFX
