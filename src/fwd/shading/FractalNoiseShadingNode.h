#pragma once
// A shading node whose value is one of four fractal patterns of its
// transformed coordinate (Brownian motion, turbulence, ridged multifractal,
// marble), cut at "Threshold" and raised to "Ramp Power". The octave count
// is written into the text, so each count compiles as its own permutation.

#include "fwd/familybase/ShadingBaseNode.h"
#include "scenegraph/Parameter.h"

#include <string>

namespace Tessarine::Fwd {

class FractalNoiseShadingNode : public Scenegraph::WithParameters<FractalNoiseShadingNode, ShadingBaseNode> {
public:
    FractalNoiseShadingNode();
    void SetShaderParameters(RenderContext* context, BaseShader* effect) override;
    void EmitNodeCode(std::string& text, int32_t stage) override;
    void EmitNodeDeclarations(std::string& text, uint32_t& counter) override;

    // The octave count the text holds: at least 1, at most 16 (a negative
    // count, taken as unsigned, gives 16).
    uint32_t GetOctavesInText() const;

    // What the node gives a deformer that maps it as its image: fractal
    // value noise of the octaves in the text, at the node's noise scale
    // (never below 0.000001), cut at its threshold. As a mapping source the
    // pattern drifts along z by "Offset Scale" per second of the context's
    // time, the deformer placing it by the node's world matrix.
    struct MappingNoise {
        int32_t octaves = 1;
        float scale = 1.0f;
        float animation = 0.0f;
        float threshold = 0.0f;
    };
    MappingNoise GetMappingNoise() const;

    int32_t m_octaves = 4; // noise octaves; the text holds 1 to 16
    int32_t m_noiseType = 0; // 0 Brownian motion, 1 turbulence, 2 ridged multifractal, 3 marble
    Scenegraph::Envelope m_threshold;
    Scenegraph::Envelope m_rampPower;
    Scenegraph::Envelope m_noiseScale;
    Scenegraph::Envelope m_offsetScale;
    // The variables' names of the last generation.
    std::string m_transformName, m_thresholdName, m_powerName, m_scaleName, m_offsetName, m_amountName;
};

inline constexpr Scenegraph::Parameter<FractalNoiseShadingNode> kFractalNoiseShadingNodeParameters[] = {
        {&FractalNoiseShadingNode::m_threshold, "Threshold"},
        {&FractalNoiseShadingNode::m_rampPower, "Ramp Power"},
        {&FractalNoiseShadingNode::m_noiseScale, "Noise Scale"},
        {&FractalNoiseShadingNode::m_offsetScale, "Offset Scale"},
};
constexpr const auto& ParametersOf(const FractalNoiseShadingNode*) { return kFractalNoiseShadingNodeParameters; }

} // namespace Tessarine::Fwd
