#pragma once
// "Screen Space Reflections": the document side of the screen-space
// reflections. "Minimum View Angle", "Step Size" and "Envmap Brightness"
// drive the embedded run-time node's envelopes; "Shader" replaces its
// effect.

#include "fwd/postfx/ScreenSpaceReflectionNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdScreenSpaceReflectionNode : public FwdBaseModifier {
public:
    FwdScreenSpaceReflectionNode();
    ~FwdScreenSpaceReflectionNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Screen Space Reflections"; }

    Fwd::ScreenSpaceReflectionNode& GetPostProcess() { return m_node; }

private:
    FXBase::Resource* m_shaderResource = nullptr;
    Fwd::ScreenSpaceReflectionNode m_node;
};

} // namespace Tessarine::FwdFX
