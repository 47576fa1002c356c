#pragma once
// "Clone To Transform Array": one clone of the children at each active
// entry of the transform array linked to "Transform Array Source". The
// node type pushes its values into its run-time cloner.

#include "fwd/cloners/CloneToTransformArrayNode.h"
#include "fwdfx/cloners/FwdSourceCloner.h"

namespace Tessarine::FwdFX {

class FwdCloneToTransformArray : public FwdSourceCloner {
public:
    FwdCloneToTransformArray();
    ~FwdCloneToTransformArray() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Clone To Transform Array"; }
    bool IsSourceAvailable() const override { return m_node.HasSource(); }

    Fwd::CloneToTransformArrayNode& GetClonerNode() { return m_node; }

private:
    float m_numClones = 100.0f;
    float m_firstClone = 0.0f;
    float m_cloneScale = 1.0f;
    int32_t m_rotationsFromArray = 1;
    int32_t m_scalesFromArray = 1;
    Fwd::CloneToTransformArrayNode m_node;
};

} // namespace Tessarine::FwdFX
