#pragma once
// Reshapes "Value" by one operation (invert, threshold, absolute, modulo)
// and scales it.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class EnvelopeModifierNode : public WithParameters<EnvelopeModifierNode, BaseModifierNode, BaseNode> {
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

    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    static float Reshape(int32_t operation, float value, float threshold);

    Envelope m_valueEnvelope;
    Envelope m_scale;
    Envelope m_threshold;
    int32_t m_incomingOperation = kNone;
};

using EnvelopeModifierNodeParameter = Parameter<EnvelopeModifierNode>;
inline constexpr EnvelopeModifierNodeParameter kEnvelopeModifierNodeParameters[] = {
        EnvelopeModifierNodeParameter{&EnvelopeModifierNode::m_valueEnvelope, "Value", "0"},
        Listed<EnvelopeModifierNode>(&EnvelopeModifierNode::m_blendAmount),
        EnvelopeModifierNodeParameter{&EnvelopeModifierNode::m_scale, "Scale", "1"},
        EnvelopeModifierNodeParameter{&EnvelopeModifierNode::m_threshold, "Threshold", "0.5"},
};
constexpr const auto& ParametersOf(const EnvelopeModifierNode*) { return kEnvelopeModifierNodeParameters; }

} // namespace Tessarine::Scenegraph
