#pragma once
// A shading node whose value is one of four fractal patterns of its
// transformed coordinate (Brownian motion, turbulence, ridged multifractal,
// marble), cut at "Threshold" and raised to "Ramp Power". The octave count
// is written into the text, so each count compiles as its own permutation.

#include "fwd/familybase/ShadingBaseNode.h"
#include "scenegraph/NodeTypeDeclaration.h"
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

// The "Fractal Noise Attributes" rows, which the procedural shading type
// declares too, for its run-time class N.
template <class N> struct FractalNoiseRows {
    using Row = Scenegraph::PropertyRow<N>;
    static constexpr const char* kAttributes = "Fractal Noise Attributes";
    static constexpr Scenegraph::PropertyChoice kNoiseTypes[] = {
            {0, "FBM"}, {1, "Turbulence"}, {2, "Ridged Multifractal"}, {3, "Marble"}};
    static constexpr Row kRows[] = {
            Row{kAttributes, "Noise Type", "0"}.Copies(&N::m_noiseType).NumberedChoices(kNoiseTypes),
            Row{kAttributes, "Threshold", "0"}.Drives(&N::m_threshold),
            Row{kAttributes, "Ramp Power", "1"}.Drives(&N::m_rampPower),
            Row{kAttributes, "Scale", "1"}.Drives(&N::m_noiseScale),
            Row{kAttributes, "Offset Amount", "1"}.Drives(&N::m_offsetScale),
            Row{kAttributes, "Num Octaves", "1"}.Copies(&N::m_octaves),
    };
};

struct FractalNoiseShadingNodeType : Scenegraph::NodeTypeDeclaration<FractalNoiseShadingNode> {
    using N = FractalNoiseShadingNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"CF93D34B-568B-497E-A1E3-11DBF393411C",
                                                            "Fractal Noise Shading Node",
                                                            "Fractal Noise Shading Node",
                                                            "Shading Nodes",
                                                            0x808080,
                                                            "FwdFractalNoiseShadingNode"};
    static constexpr const char* kTypeName = "Fractal Noise";
    static constexpr const auto& kRows = FractalNoiseRows<FractalNoiseShadingNode>::kRows;
};

} // namespace Tessarine::Fwd
