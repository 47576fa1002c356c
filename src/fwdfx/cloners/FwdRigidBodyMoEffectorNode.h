#pragma once
// "Rigid Body Effector": makes the clones rigid bodies of a GPU solver
// ("Mass", "Gravity", an optional "Shader" for the solver) that fall onto
// the ground and collide with each other and the linked colliders.

#include "fwd/cloners/RigidBodyMoEffectorNode.h"
#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdRigidBodyMoEffectorNode : public FwdBaseMoEffectorNode {
public:
    FwdRigidBodyMoEffectorNode();
    ~FwdRigidBodyMoEffectorNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Rigid Body Effector"; }
    Fwd::RigidBodyMoEffectorNode* GetEffectorNode() override { return &m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    Fwd::RigidBodyMoEffectorNode m_node;
};

} // namespace Tessarine::FwdFX
