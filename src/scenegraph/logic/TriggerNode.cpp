/*
 * Runs a countdown that decides whether the children are drawn, and gives them a time of their
 * own. RenderHierarchy saves the context's times, evaluates the node, lets CheckTrigger fire,
 * hands the times to the children and at last restores them. EvaluateHierarchy takes the same path
 * through the times but neither fires nor counts down, and it visits the children whether or not
 * they are showing.
 */
#include "scenegraph/logic/TriggerNode.h"

#include "scenegraph/BaseRenderManager.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_triggerNodeListed = ListParameterTable("TriggerNode", kTriggerNodeParameters);

} // namespace

namespace {

struct SavedTimes {
    float time;
    float previousTime;
    float ownerTime;
};

// A node driven by a time owner sees the owner's time.
SavedTimes EnterTime(const TriggerNode& node, RenderContext* context)
{
    const SavedTimes saved{context->m_time, context->m_previousTime, context->m_ownerTime};
    if (node.m_timeOwner)
        context->m_time = context->m_ownerTime;
    return saved;
}

// The children see the saved times under a time owner, else the remapped.
void LeaveTime(TriggerNode& node, RenderContext* context, const SavedTimes& saved)
{
    if (node.m_timeOwner) {
        context->m_time = saved.time;
        context->m_previousTime = saved.previousTime;
    } else {
        node.RemapTime(context, saved.time, saved.previousTime);
    }
}

void RestoreTimes(RenderContext* context, const SavedTimes& saved)
{
    // The context is shared, so without this the nodes visited next would run on this node's time.
    context->m_time = saved.time;
    context->m_previousTime = saved.previousTime;
    context->m_ownerTime = saved.ownerTime;
}

} // namespace

TriggerNode::TriggerNode()
{
    NameParameters(*this, kTriggerNodeParameters);
    m_remapsChildTime = 1;
}

uint32_t TriggerNode::GetTypeId() const { return kTypeId; }

bool TriggerNode::ChildrenInheritTimeRange() { return false; }

void TriggerNode::CheckTrigger(RenderContext* context)
{
    // This comes before the test below, so the trigger can fire again in the very call that
    // re-arms it.
    if (context->m_time < 0.0001f)
        m_remaining = -1.0f;
    // Below zero means waiting, zero or more means showing. With a retrigger time of 0.5 and
    // frames of 0.2 the countdown reads 0.5, 0.3, 0.1, then -0.1; on that fourth frame a condition
    // still above the threshold fires again.
    if (m_condition.GetValue() > m_conditionThreshold.GetValue() && m_remaining < 0.0f) {
        m_triggerTime = context->m_absoluteTime;
        m_remaining = m_retriggerTime.GetValue();
    }
    // Fired at 12.0, the children see 0.3 at 12.3. The clamp keeps their time from going negative
    // when the absolute time jumps back before the trigger.
    if (!m_keepChildTime)
        context->m_time = std::max(context->m_absoluteTime - m_triggerTime, 0.0f);
}

void TriggerNode::RemapTime(RenderContext* context, float savedTime, float savedPreviousTime)
{
    // Set before m_time is put back, so that children with a time owner still get this node's time
    // while the others see the saved one.
    context->m_ownerTime = context->m_time;
    if (m_restoreTimes) {
        context->m_time = savedTime;
        context->m_previousTime = savedPreviousTime;
    }
}

void TriggerNode::RenderHierarchy(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    if (!parent)
        context->ClearNodePath();
    if (!m_enabled)
        return;
    const bool active = m_timeOwner != nullptr || IsInRangeAt(context->m_absoluteTime);
    // The countdown also runs while the node is out of range, where no new trigger is tested, so
    // children already showing still disappear on time.
    m_remaining -= context->m_deltaTime;
    const SavedTimes saved = EnterTime(*this, context);

    if (active || (manager && manager->m_renderOutOfRange)) {
        Evaluate(parent, context);
        CheckTrigger(context);
        context->m_time = std::max(context->m_time, 0.0f);
        UpdateExposedResources(context);
        PrepareRender(context);
        context->m_currentNode = this;
    }

    // The times must be handed over before the children are drawn, and after CheckTrigger has set
    // m_time.
    LeaveTime(*this, context, saved);
    if (m_remaining >= 0.0f)
        RenderChildren(parent, context, manager);
    RestoreTimes(context, saved);
}

void TriggerNode::EvaluateHierarchy(BaseNode* parent, RenderContext* context)
{
    if (!m_enabled)
        return;
    const bool active = m_timeOwner != nullptr || IsInRangeAt(context->m_absoluteTime);
    const SavedTimes saved = EnterTime(*this, context);
    if (active)
        Evaluate(parent, context);
    LeaveTime(*this, context, saved);
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (BaseNode* child = m_children[i])
            child->EvaluateHierarchy(this, context);
    RestoreTimes(context, saved);
}

} // namespace Tessarine::Scenegraph
