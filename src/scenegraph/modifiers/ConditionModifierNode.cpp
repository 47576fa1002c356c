/*
 * Works out the trigger in Step, which both Update and ProcessFrame run, and keeps the result in
 * m_output. ApplyToEnvelope merely passes that result on, so applying the value repeatedly between
 * steps neither uses up a change nor repeats the comparison.
 */
#include "scenegraph/modifiers/ConditionModifierNode.h"

#include <cmath>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_conditionModifierNodeListed =
        ListParameterTable("ConditionModifierNode", kConditionModifierNodeParameters);

} // namespace

ConditionModifierNode::ConditionModifierNode()
{
    NameParameters(*this, kConditionModifierNodeParameters);
    m_valueEnvelope.SetFlagWord(1);
    m_threshold.SetFlagWord(1);
}

void ConditionModifierNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    BaseModifierNode::Update(parent, context, manager);
    Step(context);
}

void ConditionModifierNode::ProcessFrame(RenderContext* context, BaseRenderManager*) { Step(context); }

void ConditionModifierNode::Step(RenderContext* context)
{
    // Refreshes the value and threshold before they are compared.
    EvaluateEnvelopes(context, GetApplyTime(false), false);
    const float v = m_valueEnvelope.GetValue();
    const float threshold = m_threshold.GetValue();
    bool state = false;
    switch (m_triggerCondition) {
    case kGreaterThan:
        state = v > threshold;
        break;
    case kLessThan:
        state = v < threshold;
        break;
    case kEqualTo:
        // A tolerance, since computed floats seldom match exactly: 0.500005 counts as equal to
        // 0.5.
        state = std::fabs(v - threshold) < 0.00001f;
        break;
    // An unknown condition counts as false.
    default:
        break;
    }
    const bool previous = m_previousState != 0;
    bool on = false;
    // For states false, true, true, false, "on change" outputs 0, 1, 0, 1; "to true" gives 0, 1,
    // 0, 0 and "to false" 0, 0, 0, 1.
    switch (m_triggerMode) {
    case kConstant:
        on = state;
        break;
    case kOnChange:
        on = state != previous;
        break;
    case kOnChangeToTrue:
        on = state && !previous;
        break;
    case kOnChangeToFalse:
        on = !state && previous;
        break;
    default:
        break;
    }
    m_output = on ? 1.0f : 0.0f;
    // Saved only after the mode has used the old state, and it is the raw condition, not the
    // output.
    m_previousState = state ? 1 : 0;
}

void ConditionModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope,
                                            float ownerTime, bool flag)
{
    StoreValue(m_output);
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph
