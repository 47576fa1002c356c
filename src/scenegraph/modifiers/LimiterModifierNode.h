#pragma once
// Keeps "Value" between "Lower Limit" and "Upper Limit" (the lower limit wins
// when they cross).

#include "scenegraph/modifiers/BaseModifierNode.h"

namespace Tessarine::Scenegraph {

class LimiterModifierNode : public BaseModifierNode {
public:
    LimiterModifierNode();
    ~LimiterModifierNode() override = default;

    int32_t GetEnvelopes(EnvelopeList& out) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    static float Limit(float value, float lower, float upper);

    Envelope m_valueEnvelope;
    Envelope m_lowerLimit;
    Envelope m_upperLimit;
};

} // namespace Tessarine::Scenegraph
