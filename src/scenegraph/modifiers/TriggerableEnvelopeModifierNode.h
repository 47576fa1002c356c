#pragma once
// Plays its "Value" and "Scale" keys from zero whenever "Trigger" crosses
// "Trigger Threshold" (by the trigger mode); a trigger that arrives while
// the keys still play is ignored unless retriggering is allowed.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class TriggerableEnvelopeModifierNode
    : public WithParameters<TriggerableEnvelopeModifierNode, BaseModifierNode, BaseNode> {
public:
    enum TriggerMode : int32_t { kWhileAbove = 0, kOnChange = 1, kOnRising = 2, kOnFalling = 3 };

    TriggerableEnvelopeModifierNode();
    ~TriggerableEnvelopeModifierNode() override = default;

    void Evaluate(BaseNode* parent, RenderContext* context) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    // Seconds of keys to play: the later last key of "Value" and "Scale".
    float GetPlayLength() const;

    Envelope m_valueEnvelope;
    Envelope m_trigger;
    Envelope m_triggerThreshold;
    Envelope m_scale;
    double m_timeSinceTrigger = 0.0;
    int32_t m_retriggerAnytime = 0;
    int32_t m_triggerMode = kWhileAbove;
    uint8_t m_previousState = 0;
};

using TriggerableEnvelopeModifierNodeParameter = Parameter<TriggerableEnvelopeModifierNode>;
inline constexpr TriggerableEnvelopeModifierNodeParameter kTriggerableEnvelopeModifierNodeParameters[] = {
        TriggerableEnvelopeModifierNodeParameter{&TriggerableEnvelopeModifierNode::m_valueEnvelope, "Value", "0"},
        TriggerableEnvelopeModifierNodeParameter{&TriggerableEnvelopeModifierNode::m_trigger, "Trigger", "0"},
        TriggerableEnvelopeModifierNodeParameter{&TriggerableEnvelopeModifierNode::m_triggerThreshold,
                                                 "Trigger Threshold", "0.5"},
        Listed<TriggerableEnvelopeModifierNode>(&TriggerableEnvelopeModifierNode::m_blendAmount),
        TriggerableEnvelopeModifierNodeParameter{&TriggerableEnvelopeModifierNode::m_scale, "Scale", "1"},
};
constexpr const auto& ParametersOf(const TriggerableEnvelopeModifierNode*)
{
    return kTriggerableEnvelopeModifierNodeParameters;
}

} // namespace Tessarine::Scenegraph
