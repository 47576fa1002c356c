#pragma once
// The gradient generator: a linear, radial, clamped linear or angular ramp
// measured in the node's own space, so that moving, turning or scaling the
// node moves, turns or stretches it. The ramp is full up to the inner range,
// none from the outer range on, and falls between them with a power curve
// (inverted on request). It does not depend on time. Target, blending,
// colour ramp and previews come from the generator base.

#include "fwd/generators/BaseGeneratorNode.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Fwd {

class GradientGeneratorNode : public Scenegraph::WithParameters<GradientGeneratorNode, BaseGeneratorNode> {
public:
    static constexpr const char* kEffectName = "GradientGeneratorShader.fx";

    // The ranges and the power as the effect receives them: a negative inner
    // range counts as 0, the outer range is at least 0.001 beyond the
    // (clamped) inner one, and the power is above 0.000001.
    struct Ranges {
        float m_inner, m_outer, m_power;
    };
    static Ranges EffectiveRanges(float inner, float outer, float power);

    GradientGeneratorNode();
    ~GradientGeneratorNode() override;

    void Emit2D(RenderContext* context, D3D11::RenderTarget** slot) override;
    void Emit3D(RenderContext* context, D3D11::VolumeTexture** slot) override;

    Scenegraph::Envelope m_innerRange, m_outerRange, m_falloffPower;
    // 0 linear, 1 radial, 2 linear clamped, 3 angular; others radial.
    int32_t m_gradientMode = 0;
    int32_t m_invert = 0;

private:
    BaseShader* GetClassEffect();
    void SetParameters();

    BaseShader* m_effect = nullptr; // one reference on the class effect
};

using GradientParameter = Scenegraph::Parameter<GradientGeneratorNode>;
inline constexpr GradientParameter kGradientParameters[] = {
        {&GradientGeneratorNode::m_innerRange, "Inner Range"},
        {&GradientGeneratorNode::m_outerRange, "Outer Range", "1"},
        {&GradientGeneratorNode::m_falloffPower, "Falloff Power", "1"},
        Scenegraph::Inherited<GradientGeneratorNode>(&GradientGeneratorNode::m_blendAmount, "BLENDAMOUNT").Range(0, 1),
};
constexpr const auto& ParametersOf(const GradientGeneratorNode*) { return kGradientParameters; }

namespace GradientRows {
inline constexpr Scenegraph::PropertyChoice kModes[] = {
        {0, "Linear"}, {1, "Radial"}, {2, "Linear Clamped"}, {3, "Angular"}};
}

struct GradientGeneratorNodeType : Scenegraph::NodeTypeDeclaration<GradientGeneratorNode> {
    using N = GradientGeneratorNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"B111470D-5C2F-40C1-8BD6-8A9139FF804D",
                                                            "Gradient",
                                                            "Gradient Generator Node",
                                                            "Generators",
                                                            0x99AA33,
                                                            "FwdGradientGeneratorNode"};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Mode", "0"}.Copies(&N::m_gradientMode).NumberedChoices(GradientRows::kModes),
            Row{"Attributes", "Inverted", "0"}
                    .Copies(&N::m_invert)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
            Row::Of("Attributes", kGradientParameters, &N::m_innerRange),
            Row::Of("Attributes", kGradientParameters, &N::m_outerRange),
            Row::Of("Attributes", kGradientParameters, &N::m_falloffPower),
    };
};

} // namespace Tessarine::Fwd
