#pragma once
// "Turbulence Warp": the image displaced by two channels of fractal
// gradient noise (four octaves of improved noise) that evolve with the
// animation clock. The noise is drawn first into a half-size two-channel
// target ("GenerateNoise2D"), then every pixel is offset by it, the offset
// fading out towards the image border over "Edge Fade Distance" and
// weakened by "Mask Image"; the result is mixed with the input by "Blend
// Amount" alone. The volume form displaces a field's volume by 4D simplex
// noise within the falloff, limited by "Max Displacement"; it skips while
// the node is not active.

#include "fwd/postfx/ImageWarpNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

#include <memory>

namespace Tessarine::Fwd {

class NoiseTextures;

class TurbulenceImageWarpNode : public Scenegraph::WithParameters<TurbulenceImageWarpNode, ImageWarpNode> {
public:
    static constexpr const char* kEffectName = "TurbulenceWarpShader.fx";
    static constexpr const char* kNoiseTechnique = "GenerateNoise2D";

    TurbulenceImageWarpNode();
    ~TurbulenceImageWarpNode() override;

    float GetAnimationRate() const override { return m_animationRate.GetValue(); }
    // The noise pass into a half-size target, then the displacement.
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // The size of the noise target for an image: half of each side, at least 1.
    static uint32_t NoiseSide(uint32_t side) { return side / 2 > 0 ? side / 2 : 1; }

    Scenegraph::Envelope m_displacementAmount, m_noiseScale, m_lacunarity, m_gain, m_falloffRange, m_maxDisplacement,
            m_animationRate, m_edgeFadeDistance;

protected:
    void BindWarpParameters(BaseShader* effect, RenderContext* context, bool volume) override;

private:
    // The shared noise lookups, taken at the first pass.
    std::unique_ptr<NoiseTextures> m_noiseTextures;
};

using TurbulenceImageWarpNodeParameter = Scenegraph::Parameter<TurbulenceImageWarpNode>;
inline constexpr TurbulenceImageWarpNodeParameter kTurbulenceImageWarpNodeParameters[] = {
        TurbulenceImageWarpNodeParameter{&TurbulenceImageWarpNode::m_displacementAmount, "Displacement Amount", "0.05"}
                .Feeds("DISPLACEMENTAMOUNT"),
        TurbulenceImageWarpNodeParameter{&TurbulenceImageWarpNode::m_noiseScale, "Noise Scale", "1"}.Feeds(
                "NOISESCALE"),
        TurbulenceImageWarpNodeParameter{&TurbulenceImageWarpNode::m_lacunarity, "Lacunarity", "2"}.Feeds("LACUNARITY"),
        TurbulenceImageWarpNodeParameter{&TurbulenceImageWarpNode::m_gain, "Gain", "0.5"}.Feeds("GAIN"),
        {&TurbulenceImageWarpNode::m_falloffRange, "Falloff Range", "1000"},
        TurbulenceImageWarpNodeParameter{&TurbulenceImageWarpNode::m_maxDisplacement, "Max Displacement", "10"}.Feeds(
                "MAXDISPLACEMENT"),
        {&TurbulenceImageWarpNode::m_animationRate, "Animation Rate", "1"},
        TurbulenceImageWarpNodeParameter{&TurbulenceImageWarpNode::m_edgeFadeDistance, "Edge Fade Distance", "0.05"}
                .Feeds("EDGEFADEDISTANCE"),
};
constexpr const auto& ParametersOf(const TurbulenceImageWarpNode*) { return kTurbulenceImageWarpNodeParameters; }

struct TurbulenceImageWarpNodeType : Scenegraph::NodeTypeDeclaration<TurbulenceImageWarpNode> {
    using N = TurbulenceImageWarpNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"85F83BD7-C763-49D4-9207-AE9BF022DDCF",
                                                            "Turbulence Warp",
                                                            "Turbulence Warp Post Process",
                                                            "Post-FX::Warping",
                                                            0x808080,
                                                            "FwdTurbulenceImageWarpNode"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kTurbulenceImageWarpNodeParameters, &N::m_displacementAmount),
            Row::Of("Attributes", kTurbulenceImageWarpNodeParameters, &N::m_noiseScale),
            Row::Of("Attributes", kTurbulenceImageWarpNodeParameters, &N::m_lacunarity),
            Row::Of("Attributes", kTurbulenceImageWarpNodeParameters, &N::m_gain),
            Row::Of("Attributes", kTurbulenceImageWarpNodeParameters, &N::m_edgeFadeDistance),
            Row::Of("Attributes", kTurbulenceImageWarpNodeParameters, &N::m_falloffRange),
            Row::Of("Attributes", kTurbulenceImageWarpNodeParameters, &N::m_animationRate),
            Row{"Attributes", "Update Time Mode", "1"}.Copies(&N::m_updateTimeMode),
    };
};

} // namespace Tessarine::Fwd
