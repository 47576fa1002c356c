/*
 * Produces a pulse that repeats with the beat. Step keeps a timer that "Reset Timer" can restart,
 * and ApplyToEnvelope turns either that timer or a time from outside into a value through
 * ComputePulse. SampleCurve uses the same function, so its curve has the same shape.
 */
#include "scenegraph/modifiers/BeatPulseModifierNode.h"

#include "scenegraph/RenderContext.h"

#include <initializer_list>
#include <algorithm>
#include <cmath>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_beatPulseModifierNodeListed =
        ListParameterTable("BeatPulseModifierNode", kBeatPulseModifierNodeParameters);

} // namespace

namespace {
constexpr double kPi = 3.141592653589793;
}

BeatPulseModifierNode::BeatPulseModifierNode() { NameParameters(*this, kBeatPulseModifierNodeParameters); }

void BeatPulseModifierNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    BaseModifierNode::Update(parent, context, manager);
    Step(context);
}

void BeatPulseModifierNode::ProcessFrame(RenderContext* context, BaseRenderManager*) { Step(context); }

void BeatPulseModifierNode::Step(const RenderContext* context)
{
    m_timer += double(context->m_deltaTime);
    const float reset = m_resetTimer.GetValue();
    // Tested after the frame time is added, so a reset leaves exactly zero.
    if (reset > 0.5f && m_previousResetTimer < 0.5f)
        m_timer = 0.0;
    m_previousResetTimer = reset;
}

void BeatPulseModifierNode::ResetState()
{
    m_timer = 0.0;
    // Forgetting the last reset value makes a "Reset Timer" still held high count as a new rise on
    // the next step.
    m_previousResetTimer = 0.0f;
}

float BeatPulseModifierNode::ComputePulse(float t) const
{
    const double b = double(m_bpm.GetValue()) / 60.0;
    const double attack = m_attack.GetValue();
    // Adding the attack puts the peak, not the start of the rise, on the beat. At 120 bpm with one
    // beat, no offsets, an attack of 0.25 and a decay of 0.5, t = 0.5 gives 1.25, whose fraction
    // 0.25 is just where the rise ends.
    double p = double(m_numBeats.GetValue()) * b * (double(m_timeOffset.GetValue()) + double(t)) -
               double(m_numBeatsOffset.GetValue()) * b + attack;
    if (p < 0.0)
        p += 10000.0;
    const double d = std::fmod(p, 1.0);
    if (!(d >= 0.0))
        return 0.0f;
    const double e = std::clamp(attack, 0.0, 1.0);
    // The decay gets only what the attack leaves of the beat: 0.7 and 0.5 become 0.7 and 0.3.
    const double g = std::clamp(double(m_decay.GetValue()), 0.0, 1.0 - e);
    double shape = 0.0;
    // Half a cosine up, then half a cosine down, then zero. Each branch is entered only when its
    // divisor is above zero.
    if (d < e)
        shape = (1.0 - std::cos(kPi * d / e)) / 2.0;
    else if (d - e < g)
        shape = 1.0 - (1.0 - std::cos(kPi * (d - e) / g)) / 2.0;
    // Sharpness above 1 narrows the pulse; at 0 the power is 1 everywhere, which gives a constant
    // "Scale".
    return float(double(m_scale.GetValue()) * std::pow(shape, double(m_pulseSharpness.GetValue())));
}

void BeatPulseModifierNode::SampleCurve(std::vector<float>& out, float from, float to, int32_t steps, float) const
{
    out.clear();
    if (steps <= 0)
        return;
    out.reserve(size_t(steps));
    for (int32_t i = 0; i < steps; ++i) {
        // Both ends are sampled, and a single step takes just the start, avoiding a division by
        // zero.
        const float u = steps > 1 ? float(i) / float(steps - 1) : 0.0f;
        const float sampleTime = from + (to - from) * u;
        out.push_back(ComputePulse((sampleTime - float(m_startTime) * 0.01f) * 0.01f));
    }
}

void BeatPulseModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope,
                                            float ownerTime, bool flag)
{
    float t = float(m_timer);
    if (m_timeMode == 1)
        t = m_inputTime && context ? context->m_time2 : ownerTime;
    StoreValue(ComputePulse(t));
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph
