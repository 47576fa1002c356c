#pragma once
// "Photon Visualiser": the document side of the photon visualiser. It
// sets the working defaults (a hundred photons a second per light record,
// lines growing one unit a second and fading ten seconds after they
// arrive), clamps the capacities and restarts the simulation when the node
// leaves its time range or the document resets its state.

#include "fwd/raytrace/PhotonVisualiserNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdPhotonVisualiserNode : public FwdBaseModifier {
public:
    FwdPhotonVisualiserNode();
    ~FwdPhotonVisualiserNode() override;

    void OnEvent(FXBase::Event& event) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Photon Visualiser"; }

    // A document integer compared unsigned (a negative one is the upper
    // bound) and clamped.
    static uint32_t ClampCount(int32_t value, uint32_t low, uint32_t high);

    Fwd::PhotonVisualiserNode& GetPhotonNode() { return m_node; }

private:
    FXBase::Resource* m_shaderResource = nullptr;
    int32_t m_maxPhotons = 1000;
    int32_t m_maxNumBounces = 4;
    int32_t m_numPathsPerRay = 10;
    int32_t m_continuousRaycasting = 0;
    Fwd::PhotonVisualiserNode m_node;
};

} // namespace Tessarine::FwdFX
