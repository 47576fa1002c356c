/*
 * Keeps a running total in Step, called from both Update and ProcessFrame, and multiplies it by
 * the scale when the value is applied. Step handles the reset last, so a reset wins over whatever
 * was added in the same step.
 */
#include "scenegraph/modifiers/ContinuousModifierNode.h"

#include "core/math/Keyframe.h"
#include "scenegraph/RenderContext.h"

#include <initializer_list>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_continuousModifierNodeListed =
        ListParameterTable("ContinuousModifierNode", kContinuousModifierNodeParameters);

} // namespace

ContinuousModifierNode::ContinuousModifierNode() { NameParameters(*this, kContinuousModifierNodeParameters); }

void ContinuousModifierNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    BaseModifierNode::Update(parent, context, manager);
    Step(context);
}

void ContinuousModifierNode::ProcessFrame(RenderContext* context, BaseRenderManager*) { Step(context); }

void ContinuousModifierNode::Step(const RenderContext* context)
{
    if (m_timeMode == kUseDeltas) {
        // Speed 2 over a frame of 0.02 s adds 0.04.
        m_sum += double(m_speed.GetValue()) * double(context->m_deltaTime);
    } else {
        // An animated speed cannot be integrated from the time alone: the
        // sum then stays where it was.
        const Core::Keyframe* track = m_speed.GetTrack();
        // With fewer than two keys the speed is constant, and speed x time is exact even after a
        // jump in time.
        if (!track || track->GetNumKeys() < 2)
            m_sum = double(m_speed.GetValue()) * double(context->m_time);
    }
    const float reset = m_resetTimer.GetValue();
    // Fires on the rise through 0.5 only; a reset value held at 1 clears the sum once, not at each
    // step.
    if (reset > 0.5f && m_previousResetTimer < 0.5f)
        m_sum = 0.0;
    m_previousResetTimer = reset;
}

void ContinuousModifierNode::ResetState()
{
    m_sum = 0.0;
    m_previousResetTimer = 0.0f;
}

void ContinuousModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope,
                                             float ownerTime, bool flag)
{
    // The scale acts on the whole total, so changing it rescales what has already been summed.
    StoreValue(float(m_sum) * m_scale.GetValue());
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph
