#pragma once
// The colour ramp effector: every clone derives one number (a coordinate in
// the falloff space, its distance, its scale, fractal noise, its index or a
// random value), shaped into the ramp's range; the ramp texture of the
// first linked "Colour Ramp" node gives the clone's colour, blended in by
// the falloff, and the colour's brightness weighs the effector transform.
// The procedural falloff is read from "Procedural Falloff", as for every
// effector.

#include "fwd/cloners/BaseMoEffectorNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class ColourRampMoEffectorNode
    : public Scenegraph::WithParameters<ColourRampMoEffectorNode, Scenegraph::BaseMoEffectorNode> {
public:
    enum SourceChannel : int32_t {
        kSourcePositionX = 0, kSourcePositionY = 1, kSourcePositionZ = 2, kSourceDistance = 3, kSourceScale = 4,
        kSourceFractalNoise = 5, kSourceCloneIndex = 6, kSourceRandom = 7
    };
    enum ModulateFunction : int32_t { kModulateClamp = 0, kModulateRepeat = 1, kModulateSine = 2 };

    ColourRampMoEffectorNode();

    Scenegraph::BaseNode* CreateClone() override;
    void CopyTo(Scenegraph::BaseNode* destination) override;
    // "Colour Ramp", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    bool UsesCloneColours() const override;
    double GetAnimationRate() const override { return m_animationRate.GetValue(); }
    // Nothing without a ramp texture.
    void ApplyToClones(RenderContext* context, D3D11::StructuredBuffer* cloneBuffer,
                       D3D11::StructuredBuffer* countBuffer, D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                       const Core::Matrix44& clonerTransform) override;

    // The ramp texture of the first enabled, in-range link of "Colour Ramp"
    // (a colour ramp, refreshed first, or a colour texture ramp) that has
    // one; null when none does.
    D3D11::Texture* FindRampTexture(const Scenegraph::RenderContext* context);

    Scenegraph::NodeInput m_colourRamp{"Colour Ramp", 1000};
    Scenegraph::Envelope m_colourBlendAmount;
    Scenegraph::Envelope m_noiseSize;
    Scenegraph::Envelope m_lacunarity;
    Scenegraph::Envelope m_gain;
    Scenegraph::Envelope m_sourceScale;
    Scenegraph::Envelope m_sourceOffset;
    Scenegraph::Envelope m_animationRate;
    int32_t m_sourceChannel = kSourcePositionX;
    int32_t m_modulateFunction = kModulateClamp;
};

inline constexpr Scenegraph::Parameter<ColourRampMoEffectorNode> kColourRampMoEffectorNodeParameters[] = {
        Scenegraph::Parameter<ColourRampMoEffectorNode>{&ColourRampMoEffectorNode::m_colourBlendAmount,
                                                        "Colour Blend Amount", "1"}
                .Feeds("COLOURBLENDAMOUNT"),
        Scenegraph::Parameter<ColourRampMoEffectorNode>{&ColourRampMoEffectorNode::m_noiseSize, "Noise Size", "1"}
                .Feeds("NOISESCALE"),
        Scenegraph::Parameter<ColourRampMoEffectorNode>{&ColourRampMoEffectorNode::m_lacunarity, "Lacunarity", "2"}
                .Feeds("LACUNARITY"),
        Scenegraph::Parameter<ColourRampMoEffectorNode>{&ColourRampMoEffectorNode::m_gain, "Gain", "0.5"}.Feeds("GAIN"),
        Scenegraph::Parameter<ColourRampMoEffectorNode>{&ColourRampMoEffectorNode::m_sourceScale, "Source Scale", "1"}
                .Feeds("SOURCESCALE"),
        Scenegraph::Parameter<ColourRampMoEffectorNode>{&ColourRampMoEffectorNode::m_sourceOffset, "Source Offset"}
                .Feeds("SOURCEOFFSET"),
        {&ColourRampMoEffectorNode::m_animationRate, "Animation Rate"},
};
constexpr const auto& ParametersOf(const ColourRampMoEffectorNode*) { return kColourRampMoEffectorNodeParameters; }

} // namespace Tessarine::Fwd
