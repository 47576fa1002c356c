/*
 * Plays back an input value some time after it was recorded. Step advances a private clock by the
 * frame delta, records samples against it and looks up the one that is a delay old;
 * ApplyToEnvelope scales that output and passes it on. The lookup relies on samples being in time
 * order, so frame deltas must not be negative.
 */
#include "scenegraph/modifiers/DelayModifierNode.h"

#include "scenegraph/RenderContext.h"

#include <initializer_list>
#include <algorithm>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_delayModifierNodeListed =
        ListParameterTable("DelayModifierNode", kDelayModifierNodeParameters);

} // namespace

DelayModifierNode::DelayModifierNode()
{
    NameParameters(*this, kDelayModifierNodeParameters);
    m_valueEnvelope.SetFlagWord(1);
}

void DelayModifierNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    BaseModifierNode::Update(parent, context, manager);
    Step(context->m_deltaTime);
}

void DelayModifierNode::ProcessFrame(RenderContext* context, BaseRenderManager*) { Step(context->m_deltaTime); }

void DelayModifierNode::ResetState()
{
    m_samples.clear();
    m_timeSinceSample = 0.0f;
    m_runningTime = 0.0;
    m_output = 0.0f;
    m_framesSincePrune = 0;
}

void DelayModifierNode::Step(float frameDelta)
{
    m_timeSinceSample += frameDelta;
    ++m_framesSincePrune;
    m_runningTime += double(frameDelta);

    // Trimming waits for over 100 frames and samples, so the list is not shifted at every step.
    // Samples older than the longest delay can go, as no lookup reaches back that far.
    if (m_framesSincePrune > 100 && m_samples.size() > 100) {
        const double oldest = m_runningTime - double(kMaxDelay);
        size_t old = 0;
        while (old < m_samples.size() && m_samples[old].time < oldest)
            ++old;
        if (old > 0) {
            m_samples.erase(m_samples.begin(), m_samples.begin() + std::ptrdiff_t(old));
            m_framesSincePrune = 0;
        }
    }

    // Limits recording to about 60 samples a second: with frames of 0.01 s, every second frame
    // records. The empty test makes sure that front() and back() below have a sample.
    if (m_timeSinceSample >= 1.0f / 60.0f || m_samples.empty()) {
        m_samples.push_back(Sample{m_valueEnvelope.GetValue(), m_runningTime});
        m_timeSinceSample = 0.0f;
    }

    const double target = m_runningTime - double(std::clamp(m_delayTime.GetValue(), 0.0f, kMaxDelay));
    // Until enough history exists, the oldest sample stands in.
    if (m_samples.size() == 1 || target <= m_samples.front().time) {
        m_output = m_samples.front().value;
    } else if (target >= m_samples.back().time) {
        m_output = m_samples.back().value;
    } else {
        // The last sample recorded at or before the target: no interpolation.
        const auto after = std::upper_bound(m_samples.begin(), m_samples.end(), target,
                                            [](double t, const Sample& s) { return t < s.time; });
        // The target lies strictly between the first and last times here, so there is an earlier
        // element to step back to. With samples at 1.00, 1.02 and 1.04, a target of 1.03 gives the
        // one at 1.02.
        m_output = (after - 1)->value;
    }
}

void DelayModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                                        bool flag)
{
    EvaluateOwnEnvelopes(context, flag);
    StoreValue(m_output * m_scale.GetValue());
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph
