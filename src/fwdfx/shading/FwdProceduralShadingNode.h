#pragma once
// "Procedural Shading Node": the shading node that uses the signed distance
// of a procedural meshing tree (linked in the document graph to its
// "Procedural Root") as its value. Its settings are the fractal-noise
// type's ("Fractal Noise Attributes"); the run-time node keeps them.

#include "fwd/shading/ProceduralShadingNode.h"
#include "fwdfx/shading/FwdShadingBaseNode.h"

namespace Tessarine::FwdFX {

class FwdProceduralShadingNode : public FwdShadingBaseNode {
public:
    static constexpr const char* kAttributes = "Fractal Noise Attributes";

    FwdProceduralShadingNode();
    ~FwdProceduralShadingNode() override;

    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Procedural"; }

    Fwd::ProceduralShadingNode& GetShadingNode() { return m_node; }

protected:
    void ApplyShadingProperties(Fwd::ShadingBaseNode& target) override;

private:
    Fwd::ProceduralShadingNode m_node;
    int32_t m_noiseType = 0;
    int32_t m_octaves = 1;
    float m_threshold = 0.0f, m_rampPower = 1.0f, m_scale = 1.0f, m_offsetAmount = 1.0f;
};

} // namespace Tessarine::FwdFX
