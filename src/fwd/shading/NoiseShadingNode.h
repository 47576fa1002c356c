#pragma once
// A shading node whose value is sparse cell noise: cells of a hundredth of
// a unit (over "Noise Scale") of its transformed coordinate are lit at
// random with a share of "Amount", each with a random brightness of 0.1 to
// 1 times "Intensity".

#include "fwd/familybase/ShadingBaseNode.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/Parameter.h"

#include <string>

namespace Tessarine::Fwd {

class NoiseShadingNode : public Scenegraph::WithParameters<NoiseShadingNode, ShadingBaseNode> {
public:
    NoiseShadingNode();
    void SetShaderParameters(RenderContext* context, BaseShader* effect) override;
    void EmitNodeCode(std::string& text, int32_t stage) override;
    void EmitNodeDeclarations(std::string& text, uint32_t& counter) override;

    Scenegraph::Envelope m_amount;
    Scenegraph::Envelope m_intensity;
    Scenegraph::Envelope m_noiseScale;
    // The variables' names of the last generation.
    std::string m_transformName, m_amountValueName, m_intensityName, m_scaleName, m_amountName;
};

inline constexpr Scenegraph::Parameter<NoiseShadingNode> kNoiseShadingNodeParameters[] = {
        {&NoiseShadingNode::m_amount, "Amount", "1"},
        {&NoiseShadingNode::m_intensity, "Intensity", "1"},
        {&NoiseShadingNode::m_noiseScale, "Noise Scale", "1"},
};
constexpr const auto& ParametersOf(const NoiseShadingNode*) { return kNoiseShadingNodeParameters; }

struct NoiseShadingNodeType : Scenegraph::NodeTypeDeclaration<NoiseShadingNode> {
    using N = NoiseShadingNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"8FEC830D-D186-4945-BF2E-17BE0F0DA6DE",
                                                            "Noise Shading Node",
                                                            "Noise Shading Node",
                                                            "Shading Nodes",
                                                            0x808080,
                                                            "FwdNoiseShadingNode"};
    static constexpr const char* kTypeName = "Noise";
    static constexpr const char* kAttributes = "Noise Attributes";
    static constexpr Row kRows[] = {
            Row::Of(kAttributes, kNoiseShadingNodeParameters, &N::m_amount),
            Row::Of(kAttributes, kNoiseShadingNodeParameters, &N::m_intensity),
            Row::Of(kAttributes, kNoiseShadingNodeParameters, &N::m_noiseScale).Named("Scale"),
    };
};

} // namespace Tessarine::Fwd
