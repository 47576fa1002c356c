#pragma once
// "Light Scattering Beam": the scattered-light sphere or cone of
// Fwd::LightScatteringBeamNode placed like an object.

#include "fwd/postfx/LightScatteringBeamNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdLightScatteringBeamNode : public FwdBaseNode {
public:
    static constexpr int32_t kGraphCategory = 6;

    FwdLightScatteringBeamNode();
    ~FwdLightScatteringBeamNode() override;

    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Light Scattering Beam"; }

    Fwd::LightScatteringBeamNode& GetBeam() { return m_node; }

private:
    FXBase::Resource* m_shaderResource = nullptr;
    float m_colour[4] = {1, 1, 1, 1};
    Fwd::LightScatteringBeamNode m_node;
};

} // namespace Tessarine::FwdFX
