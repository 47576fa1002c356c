/*
 * Declares the triggered modifier together with the description of its editable properties. The
 * node keeps its clock and the last trigger state between frames, and Evaluate updates both. The
 * type declaration below ties property rows to the node's members, taking the envelope rows from
 * the same parameter table that the constructor uses to name them.
 */
#pragma once
// Plays its "Value" and "Scale" keys from zero whenever "Trigger" crosses
// "Trigger Threshold" (by the trigger mode); a trigger that arrives while
// the keys still play is ignored unless retriggering is allowed.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Scenegraph {

class TriggerableEnvelopeModifierNode
    : public WithParameters<TriggerableEnvelopeModifierNode, BaseModifierNode, BaseNode> {
public:
    // The modes compare the trigger state with that of the previous Evaluate. For the states off,
    // on, on, off, starting from off, kWhileAbove fires on the second and third, kOnChange on the
    // second and fourth, kOnRising on the second and kOnFalling on the fourth.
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
    // Seconds since the last accepted trigger, or since creation if there was none. It is a double
    // so that small frame deltas still count after a long run.
    double m_timeSinceTrigger = 0.0;
    // Nonzero lets a trigger restart keys that are still playing. Together with kWhileAbove it
    // holds the keys at zero for as long as the trigger stays above the threshold.
    int32_t m_retriggerAnytime = 0;
    int32_t m_triggerMode = kWhileAbove;
    // Starts at 0, so a trigger already above its threshold at the first Evaluate counts as a
    // rising edge.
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

// Describes the node type through static constants only. Envelope rows name a table and a member,
// whereas the plain integers use Copies to point at the member that takes the value.
struct TriggerableEnvelopeModifierNodeType : NodeTypeDeclaration<TriggerableEnvelopeModifierNode> {
    using N = TriggerableEnvelopeModifierNode;
    static constexpr NodeTypeIdentity kIdentity{"2A4D4332-128C-495A-BB92-2F44314F7B69",
                                                "Triggerable Envelope Modifier",
                                                "Triggerable Envelope Modifier",
                                                "Modifiers",
                                                0x00BBFF,
                                                "FwdTriggerableEnvelopeModifierNode"};
    static constexpr const char* kTrigger = "Trigger Attributes";
    // The labels differ from the enumerator names: "Constant" is kWhileAbove, which has the value
    // 0 and so matches the "0" given in the "Trigger Mode" row.
    static constexpr PropertyChoice kTriggerModes[] = {
            {N::kWhileAbove, "Constant"}, {N::kOnChange, "On Change"}, {N::kOnRising, "On Change To True"}, {N::kOnFalling, "On Change To False"}};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kTriggerableEnvelopeModifierNodeParameters, &N::m_valueEnvelope),
            Row::Of("Attributes", kTriggerableEnvelopeModifierNodeParameters, &N::m_scale),
            Row{"Attributes", "Operation", "0"}.Copies(&N::m_operation).Choices(kModifierOperations),
            Row::Of(kTrigger, kTriggerableEnvelopeModifierNodeParameters, &N::m_trigger),
            Row{kTrigger, "Instant Retrigger", "0"}.Copies(&N::m_retriggerAnytime).Widget(PropertyWidgets::WIDGET_CHECKBOX),
            Row::Of(kTrigger, kTriggerableEnvelopeModifierNodeParameters, &N::m_triggerThreshold),
            Row{kTrigger, "Trigger Mode", "0"}.Copies(&N::m_triggerMode).Choices(kTriggerModes),
    };
};

} // namespace Tessarine::Scenegraph
