/*
 * Moves a follower towards the input value over time and outputs it scaled, either directly or
 * summed over time. Update and ProcessFrame advance the follower through Step; ApplyToEnvelope
 * only reads it, but it is the one that advances the integral. The follower and the integral
 * persist between calls until ResetState clears them.
 */
#include "scenegraph/modifiers/SmoothEnvelopeModifierNode.h"

#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_smoothEnvelopeModifierNodeListed =
        ListParameterTable("SmoothEnvelopeModifierNode", kSmoothEnvelopeModifierNodeParameters);

} // namespace

SmoothEnvelopeModifierNode::SmoothEnvelopeModifierNode()
{
    NameParameters(*this, kSmoothEnvelopeModifierNodeParameters);
    m_valueEnvelope.SetFlagWord(1);
}

void SmoothEnvelopeModifierNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    BaseModifierNode::Update(parent, context, manager);
    Step(context->m_deltaTime);
}

void SmoothEnvelopeModifierNode::ProcessFrame(RenderContext* context, BaseRenderManager*)
{
    Step(context->m_deltaTime);
}

void SmoothEnvelopeModifierNode::Step(float frameDelta)
{
    const float v = m_valueEnvelope.GetValue();
    const float dt = std::clamp(frameDelta, 0.0f, kMaxFrameDelta);
    // Magnitudes decide, not signs: going from 1 to -2 uses the attack rate, going from -2 to 1
    // the decay rate.
    const float rate = std::fabs(v) >= std::fabs(m_follower) ? m_attack.GetValue() : m_decay.GetValue();
    // The clamp to 1 keeps the follower from overshooting its goal. With a rate of 0.5 and a delta
    // of 0.1, f is 0.05, so a follower at 0 heading for 1 moves to 0.05.
    const float f = std::clamp(rate * dt, 0.0f, 1.0f);
    m_follower = (1.0f - f) * m_follower + f * v;
}

void SmoothEnvelopeModifierNode::ResetState()
{
    m_follower = 0.0f;
    m_integral = 0.0;
}

void SmoothEnvelopeModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope,
                                                 float ownerTime, bool flag)
{
    EvaluateOwnEnvelopes(context, flag);
    float h = m_follower * m_scale.GetValue();
    if (!m_direct) {
        // Without a context the delta counts as 0, so the integral holds its value.
        m_integral += double(context ? context->m_deltaTime : 0.0f) * double(h);
        h = float(m_integral);
    }
    StoreValue(h);
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph
