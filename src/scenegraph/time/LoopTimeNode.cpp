/*
 * Keeps a private loop clock and turns it into the time to play. StepTime advances the clock by
 * the change in incoming time, then wraps it; UpdateTime applies the result to the context before
 * the base class runs.
 */
#include "scenegraph/time/LoopTimeNode.h"

#include "scenegraph/RenderContext.h"

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_loopTimeNodeListed = ListParameterTable("LoopTimeNode", kLoopTimeNodeParameters);

} // namespace

namespace {

constexpr float kLoopTimeActiveThreshold = 0.001f;

} // namespace

LoopTimeNode::LoopTimeNode() { NameParameters(*this, kLoopTimeNodeParameters); }

LoopTimeNode::~LoopTimeNode() = default;

double LoopTimeNode::StepTime(RenderContext* context, double time, double deltaTime)
{
    const double start = double(float(m_startTime) * 0.01f);
    const float local = float(time - start);
    m_activeEnvelope.Evaluate(local);
    m_activeEnvelope.ApplyModulation(context, this, local, float(time), false);

    double d = time - m_lastTime;
    if (d < 0.0)
        d = deltaTime;
    m_lastTime = time;
    if (!m_active)
        return time;

    if (IsInRangeAt(float(time))) {
        if (!m_looping) {
            // The clock starts at the current position in the range, so entering it causes no
            // jump.
            m_loopTime = time - start;
            m_looping = 1;
        } else {
            m_loopTime += d;
        }
    } else if (m_looping) {
        m_loopTime += d;
    } else {
        return time;
    }

    // An empty or reversed range skips the wrapping, which could otherwise never finish. With
    // start 2 s, length 3 s and a clock of 7.5 s, two subtractions leave 1.5 and 3.5 s is played.
    const double length = double(float(int64_t(m_endTime) - m_startTime) * 0.01f);
    if (length > 0.0)
        while (m_activeEnvelope.GetValue() > kLoopTimeActiveThreshold && m_loopTime >= length)
            m_loopTime -= length;
    return start + m_loopTime;
}

void LoopTimeNode::UpdateTime(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    if (m_mode == kModeLocalToLayer)
        context->m_time = float(StepTime(context, context->m_time, context->m_deltaTime));
    BaseNode::UpdateTime(parent, context, manager);
}

} // namespace Tessarine::Scenegraph
