#pragma once
// "Grid": the document side of the world grid: "Line Width" and
// "Contrast" drive the run-time node's envelopes, "Shader" its effect.

#include "fwd/postfx/GridPostProcessNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdGridPostProcessNode : public FwdBaseModifier {
public:
    FwdGridPostProcessNode();
    ~FwdGridPostProcessNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Grid"; }

    Fwd::GridPostProcessNode& GetPostProcess() { return m_node; }

private:
    Fwd::GridPostProcessNode m_node;
    FXBase::Resource* m_shaderResource = nullptr;
};

} // namespace Tessarine::FwdFX
