#pragma once
// "Bokeh DOF": the document side of the sprite depth blur. The blur size,
// thresholds and sprite brightness limit drive the embedded run-time
// node's envelopes; "Apply To Opaque Objects Only" stays in the document.

#include "fwd/postfx/BokehDepthOfFieldPostProcess.h"
#include "fwdfx/base/FwdBaseModifier.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdBokehDepthOfField : public FwdBaseModifier {
public:
    FwdBokehDepthOfField();
    ~FwdBokehDepthOfField() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Bokeh DOF"; }

    Fwd::BokehDepthOfFieldPostProcess& GetPostProcess() { return m_node; }

private:
    FXBase::Resource* m_shaderResource = nullptr;
    FXBase::Resource* m_bokehTexture = nullptr;
    Fwd::BokehDepthOfFieldPostProcess m_node;
};

} // namespace Tessarine::FwdFX
