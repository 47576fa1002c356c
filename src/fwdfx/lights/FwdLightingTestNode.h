#pragma once
// "Lighting Test": a development node that runs an author's light-evaluation
// compute effect (its "Shader") over the first render layer after the
// G-buffer pass, for the lights linked to "Light Nodes".

#include "fwd/lights/LightingTestNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdLightingTestNode : public FwdBaseModifier {
public:
    FwdLightingTestNode();
    ~FwdLightingTestNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void OnEvent(FXBase::Event& event) override;
    const char* GetTypeName() const override { return "Lighting Test"; }

    Fwd::LightingTestNode& GetLightingTestNode() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    Fwd::LightingTestNode m_node;
};

} // namespace Tessarine::FwdFX
