/*
 * Runs a private clock that restarts on a trigger and serves as the modifier's time. Evaluate
 * samples the trigger at scene time, advances the clock and decides on a restart. ApplyToEnvelope
 * then multiplies the value by the scale and stores the product.
 */
#include "scenegraph/modifiers/TriggerableEnvelopeModifierNode.h"

#include "core/math/Keyframe.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <initializer_list>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_triggerableEnvelopeModifierNodeListed =
        ListParameterTable("TriggerableEnvelopeModifierNode", kTriggerableEnvelopeModifierNodeParameters);

} // namespace

namespace {

float LastKeySeconds(const Envelope& envelope)
{
    const Core::Keyframe* track = envelope.GetTrack();
    // Key times are in hundredths of a second: a last key at 250 gives 2.5. An envelope without a
    // track counts as 0.
    return track ? float(track->GetLastKeyTime()) * 0.01f : 0.0f;
}

} // namespace

TriggerableEnvelopeModifierNode::TriggerableEnvelopeModifierNode()
{
    NameParameters(*this, kTriggerableEnvelopeModifierNodeParameters);
    m_valueEnvelope.SetFlagWord(1);
    m_trigger.SetFlagWord(1);
}

float TriggerableEnvelopeModifierNode::GetPlayLength() const
{
    return std::max(LastKeySeconds(m_valueEnvelope), LastKeySeconds(m_scale));
}

void TriggerableEnvelopeModifierNode::Evaluate(BaseNode* parent, RenderContext* context)
{
    // The trigger and its threshold have to be read at scene time, because the modifier's own time
    // restarts with each accepted trigger.
    EvaluateEnvelopes(context, context->m_time, false);
    m_modifierSecondTime = m_modifierTime;
    // Taken before the delta is added, so the first frame plays at 0 and not one delta in.
    m_modifierTime = float(m_timeSinceTrigger);
    const float length = GetPlayLength();
    m_timeSinceTrigger += double(context->m_deltaTime);

    const bool state = m_trigger.GetValue() > m_triggerThreshold.GetValue();
    const bool previous = m_previousState != 0;
    bool fire = false;
    switch (m_triggerMode) {
    case kWhileAbove:
        fire = state;
        break;
    case kOnChange:
        fire = state != previous;
        break;
    case kOnRising:
        fire = state && !previous;
        break;
    case kOnFalling:
        fire = !state && previous;
        break;
    default:
        break;
    }
    // Stored whether or not the trigger is accepted, so an edge that arrives during play is used
    // up and does not fire later.
    m_previousState = state ? 1 : 0;

    // With keys 2 seconds long, a trigger at 1.5 seconds is dropped and one at 2.1 seconds
    // restarts, unless m_retriggerAnytime is set.
    if (fire && (m_retriggerAnytime || m_timeSinceTrigger > double(length))) {
        m_timeSinceTrigger = 0.0;
        m_modifierTime = 0.0f;
        m_modifierSecondTime = 0.0f;
    }
    BaseNode::Evaluate(parent, context);
}

void TriggerableEnvelopeModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope,
                                                      float ownerTime, bool flag)
{
    EvaluateOwnEnvelopes(context, flag);
    StoreValue(m_scale.GetValue() * m_valueEnvelope.GetValue());
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph
