#pragma once
// "Sky Light": the document side of the sky light. Its transform places
// the sky; "Brightness", "Sky Dome Radius" and "Dome Vertical Weight" drive
// the node's envelopes; the sample-direction count (16 to 1,024), the
// shadow-map size (128 to 1,024) and the directions rendered per frame go
// to the node as they are.

#include "fwd/lights/SkyLightNode.h"
#include "fwdfx/base/FwdBaseNode.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdSkyLightNode : public FwdBaseNode {
public:
    FwdSkyLightNode();
    ~FwdSkyLightNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void OnEvent(FXBase::Event& event) override;
    const char* GetTypeName() const override { return "Sky Light"; }

    Fwd::SkyLightNode& GetSkyLightNode() { return m_node; }

private:
    Fwd::SkyLightNode m_node;
    FXBase::Resource* m_shader = nullptr;
    int32_t m_numSampleDirections = 256;
    int32_t m_shadowMapSize = 512;
    int32_t m_rendersPerFrame = 256;
};

} // namespace Tessarine::FwdFX
