#pragma once
// Combines "Value 1" and "Value 2" by one of eight operations.

#include "scenegraph/modifiers/BaseModifierNode.h"

namespace Tessarine::Scenegraph {

class CombinerModifierNode : public BaseModifierNode {
public:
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

    int32_t GetEnvelopes(EnvelopeList& out) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    static float Combine(int32_t operation, float a, float b);

    Envelope m_value1;
    Envelope m_value2;
    int32_t m_combinerOperation = kAdd;
};

} // namespace Tessarine::Scenegraph
