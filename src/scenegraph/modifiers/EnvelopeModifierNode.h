/*
 * Declares a stateless reshaping modifier, its parameter table and its property rows. The rows
 * feed the envelopes and two separate selectors: the incoming operation picks the branch in
 * Reshape, while m_operation comes from the inherited side and is not read by Reshape.
 * ApplyToEnvelope ties them together by scaling the reshaped value and storing it before the base
 * class takes over.
 */
#pragma once
// Reshapes "Value" by one operation (invert, threshold, absolute, modulo)
// and scales it.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Scenegraph {

class EnvelopeModifierNode : public WithParameters<EnvelopeModifierNode, BaseModifierNode, BaseNode> {
public:
    // These numbers tie the property's choices to the switch in Reshape; the property default "0"
    // relies on kNone being 0.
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

    // Static and free of side effects, so it can be called without a node. An operation outside
    // the enum returns the value unchanged.
    static float Reshape(int32_t operation, float value, float threshold);

    Envelope m_valueEnvelope;
    Envelope m_scale;
    // The cut-off for the two threshold modes and the divisor for the two modulo modes; the others
    // ignore it.
    Envelope m_threshold;
    // Held as a plain integer because the property row copies its choice straight into it.
    int32_t m_incomingOperation = kNone;
};

using EnvelopeModifierNodeParameter = Parameter<EnvelopeModifierNode>;
// Blend amount is listed here but has no row of its own in the property rows below.
inline constexpr EnvelopeModifierNodeParameter kEnvelopeModifierNodeParameters[] = {
        EnvelopeModifierNodeParameter{&EnvelopeModifierNode::m_valueEnvelope, "Value", "0"},
        Listed<EnvelopeModifierNode>(&EnvelopeModifierNode::m_blendAmount),
        EnvelopeModifierNodeParameter{&EnvelopeModifierNode::m_scale, "Scale", "1"},
        EnvelopeModifierNodeParameter{&EnvelopeModifierNode::m_threshold, "Threshold", "0.5"},
};
constexpr const auto& ParametersOf(const EnvelopeModifierNode*) { return kEnvelopeModifierNodeParameters; }

struct EnvelopeModifierNodeType : NodeTypeDeclaration<EnvelopeModifierNode> {
    using N = EnvelopeModifierNode;
    static constexpr NodeTypeIdentity kIdentity{"DFA78429-A87E-4BA3-8790-C03582DB3C70", "Envelope Modifier",
                                                "Envelope Modifier",                    "Modifiers",
                                                0x00BBFF,                               "FwdEnvelopeModifierNode"};
    // A new operation needs an entry here as well as an enum value and a case in Reshape; without
    // the case it acts like kNone.
    static constexpr PropertyChoice kIncomingOperations[] = {
            {N::kNone, "None"},     {N::kInvert, "Invert"},    {N::kAboveThreshold, "Above Threshold"},
            {N::kBelowThreshold, "Below Threshold"},        {N::kAbsolute, "Absolute"},
            {N::kModulo, "Modulo (with Threshold)"},        {N::kPositiveModulo, "Positive Modulo (with Threshold)"},
    };
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kEnvelopeModifierNodeParameters, &N::m_valueEnvelope),
            Row::Of("Attributes", kEnvelopeModifierNodeParameters, &N::m_scale),
            Row::Of("Attributes", kEnvelopeModifierNodeParameters, &N::m_threshold),
            Row{"Attributes", "Operation", "0"}.Copies(&N::m_operation).Choices(kModifierOperations),
            Row{"Attributes", "Incoming Operation", "0"}.Copies(&N::m_incomingOperation).Choices(kIncomingOperations),
    };
};

} // namespace Tessarine::Scenegraph
