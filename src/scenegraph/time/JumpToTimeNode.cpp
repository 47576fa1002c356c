/*
 * Runs a small trigger-and-count state machine that replaces the played time. In layer mode
 * UpdateTime steps it and then bids for the context's time, using m_ownerTime as the smallest
 * trigger distance so far. The state carries over between frames, so StepTime should run once per
 * frame.
 */
#include "scenegraph/time/JumpToTimeNode.h"

#include "scenegraph/RenderContext.h"

#include <cmath>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_jumpToTimeNodeListed = ListParameterTable("JumpToTimeNode", kJumpToTimeNodeParameters);

} // namespace

namespace {

constexpr float kActiveThreshold = 0.001f;

} // namespace

JumpToTimeNode::JumpToTimeNode() { NameParameters(*this, kJumpToTimeNodeParameters); }

JumpToTimeNode::~JumpToTimeNode() = default;

double JumpToTimeNode::StepTime(RenderContext* context, double time, double deltaTime)
{
    const float local = float(time - double(float(m_startTime) * 0.01f));
    m_activeEnvelope.Evaluate(local);
    // The nodes driving "Active" are brought up to date first; their
    // evaluation must not disturb the time pass's context.
    const float savedTime = context->m_time;
    const Core::Matrix44 savedParentWorld = context->m_parentWorld;
    const Core::Matrix44 savedLocal = context->m_local;
    for (uint32_t i = 0; i < m_activeEnvelope.GetNumLinks(); ++i)
        if (auto* linked = static_cast<BaseNode*>(m_activeEnvelope.GetLink(i).m_node))
            linked->Evaluate(nullptr, context);
    context->m_time = savedTime;
    context->m_parentWorld = savedParentWorld;
    context->m_local = savedLocal;
    m_activeEnvelope.ApplyModulation(context, this, local, float(time), false);

    double d = time - m_lastTime;
    if (d < 0.0)
        d = deltaTime;
    // Stored even while the node is inactive, so reactivation does not add the whole pause to
    // m_elapsed.
    m_lastTime = time;
    if (!m_active)
        return time;

    if (IsInRangeAt(float(time)) && m_activeEnvelope.GetValue() > kActiveThreshold) {
        m_triggerTime = time;
        // With a destination of 50 s and a trigger at 10 s, the first step plays 50 and a step at
        // 10.04 s plays 50.04.
        m_elapsed = (m_jumping && m_reJumpWhileActive != 1) ? m_elapsed + d : 0.0;
        m_jumping = 1;
    } else if (m_jumping) {
        m_elapsed += d;
    } else {
        return time;
    }
    return m_destinationTime + m_elapsed;
}

void JumpToTimeNode::UpdateTime(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    if (m_mode == kModeLocalToLayer) {
        const double t = StepTime(context, context->m_absoluteTime, context->m_deltaTime);
        // StepTime comes first because it may set the trigger to now, making the distance 0. Ties
        // keep the earlier bidder, and a losing node has still advanced its clock.
        const double distance = std::fabs(m_triggerTime - double(context->m_absoluteTime));
        if (double(context->m_ownerTime) > distance) {
            context->m_ownerTime = float(distance);
            context->m_time = float(t);
        }
    }
    BaseNode::UpdateTime(parent, context, manager);
}

} // namespace Tessarine::Scenegraph
