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
    const char* GetTypeName() const override { return "Clone To Transform Array"; }
    bool IsSourceAvailable() const override { return m_node.HasSource(); }

    Fwd::CloneToTransformArrayNode& GetClonerNode() { return m_node; }

private:
    Fwd::CloneToTransformArrayNode m_node;
};

} // namespace Tessarine::FwdFX
