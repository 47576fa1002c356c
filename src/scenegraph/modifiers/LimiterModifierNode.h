/*
 * Declares a modifier whose input and both bounds are envelopes, so each can change over time. The
 * parameter table ties them to their names and default texts, and the constructor hands that table
 * to NameParameters.
 */
#pragma once
// Keeps "Value" between "Lower Limit" and "Upper Limit" (the lower limit wins
// when they cross).

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class LimiterModifierNode : public WithParameters<LimiterModifierNode, BaseModifierNode, BaseNode> {
public:
    LimiterModifierNode();
    ~LimiterModifierNode() override = default;

    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    // Static and without state, so it depends on its arguments alone; it neither reorders nor
    // checks the limits.
    static float Limit(float value, float lower, float upper);

    Envelope m_valueEnvelope;
    Envelope m_lowerLimit;
    Envelope m_upperLimit;
};

using LimiterModifierNodeParameter = Parameter<LimiterModifierNode>;
// With these defaults a value of 1.5 comes out as 1 and -0.5 as 0.
inline constexpr LimiterModifierNodeParameter kLimiterModifierNodeParameters[] = {
        LimiterModifierNodeParameter{&LimiterModifierNode::m_valueEnvelope, "Value", "0"},
        Listed<LimiterModifierNode>(&LimiterModifierNode::m_blendAmount),
        LimiterModifierNodeParameter{&LimiterModifierNode::m_lowerLimit, "Lower Limit", "0"},
        LimiterModifierNodeParameter{&LimiterModifierNode::m_upperLimit, "Upper Limit", "1"},
};
constexpr const auto& ParametersOf(const LimiterModifierNode*) { return kLimiterModifierNodeParameters; }

} // namespace Tessarine::Scenegraph
