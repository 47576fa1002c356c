#pragma once
// "Volumetric Lighting": the document side of the volumetric lighting
// node. Its animated values drive the run-time node's envelopes; "Num
// Depth Slices" and "Shader" (an effect replacing the built-in one) go to
// the node as they are.

#include "fwd/lights/TiledVolumetricLightingNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdTiledVolumetricLightingNode : public FwdBaseModifier {
public:
    FwdTiledVolumetricLightingNode();
    ~FwdTiledVolumetricLightingNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Volumetric Lighting"; }

    Fwd::TiledVolumetricLightingNode& GetVolumetricNode() { return m_node; }

private:
    Fwd::TiledVolumetricLightingNode m_node;
    int32_t m_numDepthSlices = 200;
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Tessarine::FwdFX
