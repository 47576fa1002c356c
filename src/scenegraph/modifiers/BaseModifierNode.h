#pragma once
// Base of modifier nodes: a node that produces one number and folds it into
// the envelopes it is linked into, by its operation and "Blend Amount".
// Subclasses compute the value in their ApplyToEnvelope and end with the
// base's combining step.

#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/modifiers/ModifierOperation.h"

#include <cstdint>

namespace Tessarine::Scenegraph {

class BaseModifierNode : public WithParameters<BaseModifierNode, BaseNode> {
public:
    static constexpr uint32_t kPrime = 13;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseNode::kTypeId, kPrime);

    BaseModifierNode();
    ~BaseModifierNode() override = default;

    uint32_t GetTypeId() const override;
    void Evaluate(BaseNode* parent, RenderContext* context) override;
    // As a node's, except that a list of envelopes that can only give
    // their defaults again, none changed since its last evaluation, is left
    // as it is: evaluating it again would write the same bits.
    void EvaluateEnvelopes(RenderContext* context, float time, bool flag) override;
    // Whether its next evaluation leaves them so.
    bool EnvelopesHoldStill() const { return m_listHeld && m_envelopeChanges.sinceEvaluated == 0; }

    // The combining step: blends m_value into the envelope's current value
    // by the operation and "Blend Amount" while the modifier is enabled,
    // active and in range at its local time; marks the node rendered.
    virtual void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                                 bool flag);

    // The modifier's own time within the scene for an application: its
    // start plus the local time (the second local time when flag is set).
    float GetApplyTime(bool flag) const;
    // Evaluates the modifier's own envelopes at GetApplyTime, so modifiers
    // linked into them act first.
    void EvaluateOwnEnvelopes(RenderContext* context, bool flag);
    // The current value becomes the previous one.
    void StoreValue(float value)
    {
        m_previousValue = m_value;
        m_value = value;
    }
    // True while the node's time bar holds the context's absolute time.
    bool IsInRangeNow(const RenderContext* context) const;

    int32_t m_operation = kModifierAdd;
    float m_value = 0.0f;
    float m_previousValue = 0.0f;
    float m_modifierTime = 0.0f;       // absolute time - start, set by Evaluate
    float m_modifierSecondTime = 0.0f; // used instead when the evaluation flag is set
    Envelope m_blendAmount;

private:
    // The listed envelopes record their changes here, a bit each, once
    // listed in the same order twice. Modifiers list envelopes of their own,
    // which live no longer than the record.
    Core::EnvelopeChanges m_envelopeChanges;
    // The list recorded for: its count and its addresses, folded together.
    uintptr_t m_recordedList = 0;
    // Whether, at its last evaluation, every envelope of that list recorded
    // here and held still.
    bool m_listHeld = false;
};

using BaseModifierNodeParameter = Parameter<BaseModifierNode>;
inline constexpr BaseModifierNodeParameter kBaseModifierNodeParameters[] = {
        BaseModifierNodeParameter{&BaseModifierNode::m_blendAmount, "Blend Amount", "1"},
};
constexpr const auto& ParametersOf(const BaseModifierNode*) { return kBaseModifierNodeParameters; }

} // namespace Tessarine::Scenegraph
