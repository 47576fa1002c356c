#pragma once
// "Randomise Effector": the plain effector's values times a random fraction
// per clone, stable from frame to frame for a given "Seed". "Apply To
// Position", "Apply To Rotation" and "Apply To Scale" choose the channels.

#include "fwd/cloners/RandomiseMoEffectorNode.h"
#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"

namespace Tessarine::FwdFX {

class FwdRandomiseMoEffectorNode : public FwdBaseMoEffectorNode {
public:
    FwdRandomiseMoEffectorNode();
    ~FwdRandomiseMoEffectorNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Randomise Effector"; }
    Fwd::RandomiseMoEffectorNode* GetEffectorNode() override { return &m_node; }

private:
    int32_t m_uniformRandomScale = 0;
    int32_t m_seed = 0;
    Fwd::RandomiseMoEffectorNode m_node;
};

} // namespace Tessarine::FwdFX
