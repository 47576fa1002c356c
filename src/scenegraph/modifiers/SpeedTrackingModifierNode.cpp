/*
 * Measures how fast a linked node moves, or how fast a linked modifier's value changes, and
 * smooths the result. Update and ProcessFrame both run Step, which updates the speed, the last
 * sample and the distance. ApplyToEnvelope then only picks which of the two results to store, so
 * its output reflects the latest Step.
 */
#include "scenegraph/modifiers/SpeedTrackingModifierNode.h"

#include "core/math/Vector3.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_speedTrackingModifierNodeListed =
        ListParameterTable("SpeedTrackingModifierNode", kSpeedTrackingModifierNodeParameters);

} // namespace

SpeedTrackingModifierNode::SpeedTrackingModifierNode() : m_trackedNode("Tracked Node", 1)
{
    NameParameters(*this, kSpeedTrackingModifierNodeParameters);
}

// Adds the tracked node ahead of the base class's inputs and returns the count of both together.
int32_t SpeedTrackingModifierNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_trackedNode);
    return 1 + BaseModifierNode::GetNodeInputs(out);
}

void SpeedTrackingModifierNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    BaseModifierNode::Update(parent, context, manager);
    Step(context);
}

void SpeedTrackingModifierNode::ProcessFrame(RenderContext* context, BaseRenderManager*) { Step(context); }

void SpeedTrackingModifierNode::ResetState()
{
    m_speed = 0.0f;
    m_distance = 0.0f;
}

void SpeedTrackingModifierNode::Step(RenderContext* context)
{
    const float dt = context->m_deltaTime;
    // Weight of the new sample: a smoothing of 0.3 gives 0.7. The lower bound keeps the speed
    // following, slowly, even at a smoothing of 1 or more.
    const float s = std::clamp(1.0f - m_smoothing.GetValue(), 0.001f, 1.0f);
    // The divisor has a floor of 0.002 so that a tiny delta does not turn a small change into a
    // huge speed.
    const float step = std::max(dt, 0.002f);
    BaseNode* tracked = m_trackedNode.GetNumLinks() > 0 ? m_trackedNode.GetNode(0) : nullptr;
    if (tracked && dt > 0.0f && tracked->IsInRangeAt(context->m_absoluteTime)) {
        if (tracked->IsKindOf(BaseModifierNode::kTypeId)) {
            // Computes the tracked modifier's value without applying it.
            auto* modifier = static_cast<BaseModifierNode*>(tracked);
            // The null envelope leaves nothing to modulate; the call is made for the m_value it
            // leaves behind.
            modifier->ApplyToEnvelope(context, this, nullptr, context->m_time, context->m_previousTime != 0.0f);
            const float v = modifier->m_value;
            m_speed = (1.0f - s) * m_speed + s * std::fabs(v - m_last[0]) / step;
            m_last[0] = v;
        } else {
            const Core::Matrix44& world = tracked->m_worldMatrix;
            const Core::Vector3 p(world.m[3][0], world.m[3][1], world.m[3][2]);
            const float moved = (p - Core::Vector3(m_last[0], m_last[1], m_last[2])).Length();
            // The cap applies to each new sample before blending. With s = 0.7, a speed of 0, a
            // cap of 1 and 0.5 units moved in 0.1 seconds, the sample of 5 is cut to 1 and the
            // speed becomes 0.7.
            m_speed = (1.0f - s) * m_speed + s * std::min(moved / step, m_maxSpeed.GetValue());
            m_last[0] = p.x;
            m_last[1] = p.y;
            m_last[2] = p.z;
        }
    } else {
        // With nothing to sample the speed falls linearly and stops at 0. At a delta of 0 it stays
        // as it was.
        m_speed = std::max(m_speed - m_decay.GetValue() * dt, 0.0f);
    }
    // The scale goes in here, at its value for this step, so ApplyToEnvelope multiplies only the
    // speed by it and not the distance.
    m_distance += m_speed * dt * m_scale.GetValue();
}

void SpeedTrackingModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope,
                                                float ownerTime, bool flag)
{
    EvaluateOwnEnvelopes(context, flag);
    StoreValue(m_outputMode ? m_speed * m_scale.GetValue() : m_distance);
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph
