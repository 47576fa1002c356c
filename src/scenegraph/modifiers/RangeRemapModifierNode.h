/*
 * Declares a modifier whose range ends are envelopes like the value itself, so both ranges can
 * move over time. ApplyToEnvelope evaluates them all and Remap then reads their current values.
 */
#pragma once
// Maps "Value" from the input range onto the output range, clamped to it.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class RangeRemapModifierNode : public WithParameters<RangeRemapModifierNode, BaseModifierNode, BaseNode> {
public:
    RangeRemapModifierNode();
    ~RangeRemapModifierNode() override = default;

    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    // Needs the envelopes to be evaluated beforehand, as ApplyToEnvelope does. With an input range
    // of 0 to 10 and an output range of 100 to 200, 2.5 gives 125 and 12 gives 200.
    float Remap(float value) const;

    Envelope m_valueEnvelope;
    Envelope m_inLower;
    Envelope m_inUpper;
    // "Out Lower" may exceed "Out Upper"; the output then falls as the input rises.
    Envelope m_outLower;
    Envelope m_outUpper;
};

using RangeRemapModifierNodeParameter = Parameter<RangeRemapModifierNode>;
inline constexpr RangeRemapModifierNodeParameter kRangeRemapModifierNodeParameters[] = {
        RangeRemapModifierNodeParameter{&RangeRemapModifierNode::m_valueEnvelope, "Value", "0"},
        Listed<RangeRemapModifierNode>(&RangeRemapModifierNode::m_blendAmount),
        RangeRemapModifierNodeParameter{&RangeRemapModifierNode::m_inLower, "In Lower", "0"},
        RangeRemapModifierNodeParameter{&RangeRemapModifierNode::m_inUpper, "In Upper", "1"},
        RangeRemapModifierNodeParameter{&RangeRemapModifierNode::m_outLower, "Out Lower", "0"},
        RangeRemapModifierNodeParameter{&RangeRemapModifierNode::m_outUpper, "Out Upper", "1"},
};
constexpr const auto& ParametersOf(const RangeRemapModifierNode*) { return kRangeRemapModifierNodeParameters; }

} // namespace Tessarine::Scenegraph
