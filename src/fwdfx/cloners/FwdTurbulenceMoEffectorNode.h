#pragma once
// "Turbulence Effector": moves, turns and scales clones by animated
// fractal simplex noise ("Num Octaves", "Lacunarity", "Gain", read at the
// clone's position times "Noise Scale" and at the animation time).

#include "fwd/cloners/TurbulenceMoEffectorNode.h"
#include "fwdfx/cloners/FwdBaseMoEffectorNode.h"

namespace Tessarine::FwdFX {

class FwdTurbulenceMoEffectorNode : public FwdBaseMoEffectorNode {
public:
    FwdTurbulenceMoEffectorNode();
    ~FwdTurbulenceMoEffectorNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Turbulence Effector"; }
    Fwd::TurbulenceMoEffectorNode* GetEffectorNode() override { return &m_node; }

private:
    int32_t m_uniformRandomScale = 0;
    Fwd::TurbulenceMoEffectorNode m_node;
};

} // namespace Tessarine::FwdFX
