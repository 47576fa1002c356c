/*
 * Declares a modifier whose value and step size are both envelopes, so the step can change over
 * time, while the rounding mode is a plain integer. The constructor names the envelopes from the
 * parameter table below.
 */
#pragma once
// Snaps "Value" to whole multiples of "Quantise Scale": to the nearest, down
// or up.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class QuantiseModifierNode : public WithParameters<QuantiseModifierNode, BaseModifierNode, BaseNode> {
public:
    // Quantise takes the mode as a plain integer; a number outside these three skips the rounding.
    enum Rounding : int32_t { kNearest = 0, kDown = 1, kUp = 2 };

    QuantiseModifierNode();
    ~QuantiseModifierNode() override = default;

    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    // For example, 0.9 with a scale of 0.25 is 3.6 steps: nearest and up give 1.0, down gives
    // 0.75.
    static float Quantise(float value, float scale, int32_t rounding);

    Envelope m_valueEnvelope;
    Envelope m_quantiseScale;
    int32_t m_rounding = kNearest;
};

using QuantiseModifierNodeParameter = Parameter<QuantiseModifierNode>;
inline constexpr QuantiseModifierNodeParameter kQuantiseModifierNodeParameters[] = {
        QuantiseModifierNodeParameter{&QuantiseModifierNode::m_valueEnvelope, "Value", "0"},
        Listed<QuantiseModifierNode>(&QuantiseModifierNode::m_blendAmount),
        QuantiseModifierNodeParameter{&QuantiseModifierNode::m_quantiseScale, "Quantise Scale", "1"},
};
constexpr const auto& ParametersOf(const QuantiseModifierNode*) { return kQuantiseModifierNodeParameters; }

} // namespace Tessarine::Scenegraph
