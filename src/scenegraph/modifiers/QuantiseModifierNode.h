#pragma once
// Snaps "Value" to whole multiples of "Quantise Scale": to the nearest, down
// or up.

#include "scenegraph/modifiers/BaseModifierNode.h"

namespace Tessarine::Scenegraph {

class QuantiseModifierNode : public BaseModifierNode {
public:
    enum Rounding : int32_t { kNearest = 0, kDown = 1, kUp = 2 };

    QuantiseModifierNode();
    ~QuantiseModifierNode() override = default;

    int32_t GetEnvelopes(EnvelopeList& out) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    static float Quantise(float value, float scale, int32_t rounding);

    Envelope m_valueEnvelope;
    Envelope m_quantiseScale;
    int32_t m_rounding = kNearest;
};

} // namespace Tessarine::Scenegraph
