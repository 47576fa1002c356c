#pragma once
// "Ripple Effector": rings of waves run out from the effector through the
// clones, along a line, around its z axis or from its centre ("Direction"),
// scaling the effector transform applied to each clone.

#include "fwd/cloners/RippleMoEffectorNode.h"
#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"

namespace Tessarine::FwdFX {

class FwdRippleMoEffectorNode : public FwdBaseMoEffectorNode {
public:
    FwdRippleMoEffectorNode();
    ~FwdRippleMoEffectorNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Ripple Effector"; }
    Fwd::RippleMoEffectorNode* GetEffectorNode() override { return &m_node; }

private:
    Fwd::RippleMoEffectorNode m_node;
};

} // namespace Tessarine::FwdFX
