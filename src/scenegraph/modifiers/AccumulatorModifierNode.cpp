/*
 * Keeps a sum that lives across frames: Update and ProcessFrame each add one step to it, while
 * ApplyToEnvelope only scales and passes it on, so applying it to several envelopes does not
 * advance it.
 */
#include "scenegraph/modifiers/AccumulatorModifierNode.h"

#include "scenegraph/RenderContext.h"

#include <initializer_list>
#include <algorithm>
#include <cmath>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_accumulatorModifierNodeListed =
        ListParameterTable("AccumulatorModifierNode", kAccumulatorModifierNodeParameters);

} // namespace

AccumulatorModifierNode::AccumulatorModifierNode()
{
    NameParameters(*this, kAccumulatorModifierNodeParameters);
    m_valueEnvelope.SetFlagWord(1);
}

void AccumulatorModifierNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    BaseModifierNode::Update(parent, context, manager);
    Step(context->m_deltaTime);
}

void AccumulatorModifierNode::ProcessFrame(RenderContext* context, BaseRenderManager*) { Step(context->m_deltaTime); }

void AccumulatorModifierNode::Step(float frameDelta)
{
    const float reset = m_reset.GetValue();
    // Only a rise past 0.5 clears the sum; holding "Reset" high does not keep it at zero. This
    // frame's increment is still added afterwards.
    if (reset > 0.5f && m_previousReset < 0.5f)
        m_sum = 0.0;
    m_previousReset = reset;

    const float v = m_valueEnvelope.GetValue();
    float change = v - m_previousInput;
    // Small changes are dropped, not saved up: with a threshold of 0.1, steps of 0.05 add nothing.
    if (std::fabs(m_changeThreshold.GetValue()) > std::fabs(change))
        change = 0.0f;
    // Summing the value with an attack of 1, a frame of 0.02 and a value of 5 adds 0.1.
    float increment =
        m_mode == kSumDelta ? change : std::clamp(m_attack.GetValue() * frameDelta, 0.0f, 1.0f) * v;
    if (!m_signedIncrements && !(increment > 0.0f))
        increment = 0.0f;
    m_sum += double(increment);
    const double maxValue = m_maxValue.GetValue();
    if (m_wrapMode == kWrapClamp)
        m_sum = std::min(m_sum, maxValue);
    else if (m_wrapMode == kWrapModulo)
        m_sum = std::fmod(m_sum, maxValue);
    m_previousInput = v;
}

void AccumulatorModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope,
                                              float ownerTime, bool flag)
{
    EvaluateOwnEnvelopes(context, flag);
    // The value must be stored before the base call, which blends it in.
    StoreValue(float(double(m_scale.GetValue()) * m_sum));
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph
