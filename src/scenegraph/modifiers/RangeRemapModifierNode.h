#pragma once
// Maps "Value" from the input range onto the output range, clamped to it.

#include "scenegraph/modifiers/BaseModifierNode.h"

namespace Tessarine::Scenegraph {

class RangeRemapModifierNode : public BaseModifierNode {
public:
    RangeRemapModifierNode();
    ~RangeRemapModifierNode() override = default;

    int32_t GetEnvelopes(EnvelopeList& out) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    float Remap(float value) const;

    Envelope m_valueEnvelope;
    Envelope m_inLower;
    Envelope m_inUpper;
    Envelope m_outLower;
    Envelope m_outUpper;
};

} // namespace Tessarine::Scenegraph
