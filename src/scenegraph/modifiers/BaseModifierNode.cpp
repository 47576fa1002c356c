/*
 * Blends one number into linked envelopes. Evaluate sets the node's local time, and
 * ApplyToEnvelope later tests that time before it blends m_value in. EvaluateEnvelopes skips its
 * work while the node's own envelope list is unchanged and holds still, which it learns from a
 * change record the envelopes write to.
 */
#include "scenegraph/modifiers/BaseModifierNode.h"

#include "scenegraph/RenderContext.h"

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_baseModifierNodeListed =
        ListParameterTable("BaseModifierNode", kBaseModifierNodeParameters);

} // namespace

BaseModifierNode::BaseModifierNode() { NameParameters(*this, kBaseModifierNodeParameters); }

uint32_t BaseModifierNode::GetTypeId() const { return kTypeId; }

void BaseModifierNode::Evaluate(BaseNode* parent, RenderContext* context)
{
    EvaluateEnvelopes(context, context->m_time, false);
    // The start is in hundredths: a start of 250 at absolute time 4.0 gives a local time of 1.5.
    m_modifierTime = context->m_absoluteTime - float(m_startTime) * 0.01f;
    m_modifierSecondTime = m_modifierTime;
    BaseNode::Evaluate(parent, context);
}

void BaseModifierNode::EvaluateEnvelopes(RenderContext* context, float time, bool flag)
{
    // Done before the early return, so the local time moves on even when the envelopes are
    // skipped.
    SetLocalTime(context, time, flag);
    EnvelopeList envelopes;
    GetEnvelopes(envelopes);
    const uint32_t count = envelopes.GetCount();
    // Folds count, addresses and order together. Order matters because each envelope's bit in the
    // record is its position in the list.
    uintptr_t list = count;
    for (uint32_t i = 0; i < count; ++i)
        list = list * 31u + reinterpret_cast<uintptr_t>(envelopes[i]);
    if (m_listHeld && list == m_recordedList && m_envelopeChanges.sinceEvaluated == 0)
        return;
    EvaluateEnvelopeList(context, envelopes, time, flag);
    // A list seen for the first time, or changed, is recorded from now on
    // and held from its next evaluation. Envelopes that record elsewhere,
    // or more than a mask holds, keep the list evaluating every time.
    const bool fits = count <= 32u;
    bool held = fits && list == m_recordedList;
    // For an unchanged list, the first evaluation registers the envelopes, the second finds them
    // registered and may hold the list, and the third is the first that can return early. The
    // limit of 32 keeps the shift within the mask.
    for (uint32_t i = 0; fits && i < count; ++i) {
        Envelope* e = envelopes[i];
        const Core::EnvelopeChanges* record = e->GetChangeRecord();
        if (record && record != &m_envelopeChanges) {
            held = false;
            continue;
        }
        if (!e->RecordsChangesIn(&m_envelopeChanges, 1u << i)) {
            e->RecordChangesIn(&m_envelopeChanges, 1u << i);
            held = false;
        }
        held = held && e->HoldsStill();
    }
    m_recordedList = list;
    m_listHeld = held;
    // Cleared last, so that changes recorded during this evaluation do not force the next one.
    m_envelopeChanges.sinceEvaluated = 0;
}

float BaseModifierNode::GetApplyTime(bool flag) const
{
    // Adds back the start that Evaluate took off: 2.5 + 1.5 gives 4.0 again.
    return float(m_startTime) * 0.01f + (flag ? m_modifierSecondTime : m_modifierTime);
}

void BaseModifierNode::EvaluateOwnEnvelopes(RenderContext* context, bool flag)
{
    EvaluateEnvelopes(context, GetApplyTime(flag), flag);
}

bool BaseModifierNode::IsInRangeNow(const RenderContext* context) const
{
    return context && IsInRangeAt(context->m_absoluteTime);
}

void BaseModifierNode::ApplyToEnvelope(RenderContext*, BaseNode*, Envelope* envelope, float, bool)
{
    if (!envelope || !m_enabled || !m_active || !IsTimeInRange(m_modifierTime))
        return;
    const float b = envelope->GetValue();
    const float d = m_value;
    const float e = m_blendAmount.GetValue();
    float result = b;
    // For an envelope at 2, a value of 3 and a blend of 0.5, add gives 3.5, subtract 0.5, multiply
    // 4 and replace 2.5. A blend of 0 leaves the envelope's value as it was in all four.
    switch (m_operation) {
    case kModifierAdd:
        result = b + d * e;
        break;
    case kModifierSubtract:
        result = b - d * e;
        break;
    case kModifierMultiply:
        result = (1.0f - e) * b + d * b * e;
        break;
    case kModifierReplace:
        result = (1.0f - e) * b + d * e;
        break;
    default:
        break;
    }
    envelope->SetValue(result);
    m_rendered = 1;
}

} // namespace Tessarine::Scenegraph
