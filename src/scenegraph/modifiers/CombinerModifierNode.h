/*
 * Declares a modifier with two operand envelopes and an operation number; ApplyToEnvelope feeds
 * all three to the static Combine.
 */
#pragma once
// Combines "Value 1" and "Value 2" by one of eight operations.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class CombinerModifierNode : public WithParameters<CombinerModifierNode, BaseModifierNode, BaseNode> {
public:
    // The selector is held and passed as a plain int32_t, so these numbers are what Combine
    // matches; a new operation also needs a case there.
    enum Operation : int32_t {
        kAdd = 0,
        kAddSaturated = 1,
        kSubtract = 2,
        kSubtractSaturated = 3,
        kMultiply = 4,
        kMin = 5,
        kMax = 6,
        kDivide = 7,
    };

    CombinerModifierNode();
    ~CombinerModifierNode() override = default;

    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    // For subtract and divide the order matters: a is "Value 1" and b is "Value 2".
    static float Combine(int32_t operation, float a, float b);

    Envelope m_value1;
    Envelope m_value2;
    int32_t m_combinerOperation = kAdd;
};

using CombinerModifierNodeParameter = Parameter<CombinerModifierNode>;
// m_blendAmount is inherited, so it is listed here without a name or default of its own.
inline constexpr CombinerModifierNodeParameter kCombinerModifierNodeParameters[] = {
        CombinerModifierNodeParameter{&CombinerModifierNode::m_value1, "Value 1", "0"},
        CombinerModifierNodeParameter{&CombinerModifierNode::m_value2, "Value 2", "0"},
        Listed<CombinerModifierNode>(&CombinerModifierNode::m_blendAmount),
};
constexpr const auto& ParametersOf(const CombinerModifierNode*) { return kCombinerModifierNodeParameters; }

} // namespace Tessarine::Scenegraph
