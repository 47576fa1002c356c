#pragma once
// "Colour Ramp Effector": colours clones from the ramp of a linked colour
// ramp node by one of eight source values (falloff-space position or
// distance, fractal noise, clone index, a random value), and weighs its
// effector transform by the brightness of the colour picked. Its falloff
// starts infinite.

#include "fwd/cloners/ColourRampMoEffectorNode.h"
#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"

namespace Tessarine::FwdFX {

class FwdColourRampMoEffectorNode : public FwdBaseMoEffectorNode {
public:
    FwdColourRampMoEffectorNode();
    ~FwdColourRampMoEffectorNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Colour Ramp Effector"; }
    Fwd::ColourRampMoEffectorNode* GetEffectorNode() override { return &m_node; }

private:
    Fwd::ColourRampMoEffectorNode m_node;
};

} // namespace Tessarine::FwdFX
