#pragma once
// "Target Effector": turns clones to face a target: the node linked to the
// run-time effector's "Target Node", the current camera, or the effector.
// Its "Rotation Apply Mode" reads add, blend or replace.

#include "fwd/cloners/TargetMoEffectorNode.h"
#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"

namespace Tessarine::FwdFX {

class FwdTargetMoEffectorNode : public FwdBaseMoEffectorNode {
public:
    FwdTargetMoEffectorNode();
    ~FwdTargetMoEffectorNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Target Effector"; }
    Fwd::TargetMoEffectorNode* GetEffectorNode() override { return &m_node; }

private:
    int32_t m_affectHeading = 1;
    int32_t m_affectPitch = 1;
    Fwd::TargetMoEffectorNode m_node;
};

} // namespace Tessarine::FwdFX
