#pragma once
// The "Fractal Noise Shading Node" type: a shading node whose value is
// a fractal noise pattern in its own space; its "Fractal Noise Attributes" drive the
// run-time node it embeds.

#include "fwd/shading/FractalNoiseShadingNode.h"
#include "fwdfx/shading/FwdShadingBaseNode.h"

namespace Tessarine::FwdFX {

class FwdFractalNoiseShadingNode : public FwdShadingBaseNode {
public:
    static const char* const kClassId;
    static constexpr const char* kAttributes = "Fractal Noise Attributes";

    FwdFractalNoiseShadingNode();

    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Fractal Noise"; }

    Fwd::FractalNoiseShadingNode& GetShadingNode() { return m_node; }

protected:
    void ApplyShadingProperties(Fwd::ShadingBaseNode& target) override;

private:
    Fwd::FractalNoiseShadingNode m_node;
    int32_t m_noiseType = 0;
    float m_threshold = 0.0f;
    float m_rampPower = 1.0f;
    float m_scale = 1.0f;
    float m_offsetAmount = 1.0f;
    int32_t m_octaves = 1;
};

} // namespace Tessarine::FwdFX
