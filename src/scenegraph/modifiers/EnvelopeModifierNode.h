#pragma once
// Reshapes "Value" by one operation (invert, threshold, absolute, modulo)
// and scales it.

#include "scenegraph/modifiers/BaseModifierNode.h"

namespace Tessarine::Scenegraph {

class EnvelopeModifierNode : public BaseModifierNode {
public:
    enum IncomingOperation : int32_t {
        kNone = 0,
        kInvert = 1,
        kAboveThreshold = 2,
        kBelowThreshold = 3,
        kAbsolute = 4,
        kModulo = 5,
        kPositiveModulo = 6,
    };

    EnvelopeModifierNode();
    ~EnvelopeModifierNode() override = default;

    int32_t GetEnvelopes(EnvelopeList& out) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    static float Reshape(int32_t operation, float value, float threshold);

    Envelope m_valueEnvelope;
    Envelope m_scale;
    Envelope m_threshold;
    int32_t m_incomingOperation = kNone;
};

} // namespace Tessarine::Scenegraph
