/*
 * Remaps time for a subtree while leaving the caller's context as it was. The render, evaluate and
 * path passes share Traverse, which saves the context times, evaluates this node, publishes the
 * new time, visits the children and restores. EvaluateEnvelopes does the stretching by overwriting
 * m_localTime, and keeps a running integral between frames so that ordinary playback need not
 * integrate from the start.
 */
#include "scenegraph/time/TimeStretchNode.h"

#include "scenegraph/BaseRenderManager.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_timeStretchNodeListed = ListParameterTable("TimeStretchNode", kTimeStretchNodeParameters);

} // namespace

namespace {

// Integration steps are bounded: a range of days is not integrated in
// 0.05 s steps every frame.
constexpr int64_t kMaxIntegrationSteps = 1 << 22;

} // namespace

TimeStretchNode::TimeStretchNode()
{
    NameParameters(*this, kTimeStretchNodeParameters);
    m_remapsChildTime = 1;
}

uint32_t TimeStretchNode::GetTypeId() const { return kTypeId; }

bool TimeStretchNode::ChildrenInheritTimeRange() { return false; }

// Empty because the node draws nothing itself; rendering its children goes through
// RenderHierarchy.
void TimeStretchNode::RenderNode(BaseNode*, RenderContext*, BaseRenderManager*) {}

float TimeStretchNode::IntegrateSpeed(RenderContext* context, float l, bool flag)
{
    // Time past the end of the range adds nothing. A negative l skips the loop and is extrapolated
    // with the speed at 0.
    const double c = std::min(double(l), double(m_endTime - m_startTime) * 0.01);
    double s = 0.0, d = 0.0;
    // Each step uses the speed at its start, and the remainder is added after the loop. At a
    // constant speed of 2 and l = 0.12, two steps give 0.2 and the remaining 0.02 s gives 0.04, so
    // 0.24 in all.
    for (int64_t i = 0; d < c - kIntegrationStep && i < kMaxIntegrationSteps; ++i) {
        m_speed.Evaluate(float(d));
        m_speed.ApplyModulation(context, this, float(d), l, flag);
        s += double(m_speed.GetValue()) * kIntegrationStep;
        d += kIntegrationStep;
    }
    m_speed.Evaluate(float(d));
    m_speed.ApplyModulation(context, this, float(d), l, flag);
    return float(s + (c - d) * double(m_speed.GetValue()));
}

void TimeStretchNode::EvaluateEnvelopes(RenderContext* context, float time, bool flag)
{
    BaseNode::EvaluateEnvelopes(context, time, flag);
    if (!m_stretchActive || !(m_stretchEnabled.GetValue() > 0.5f))
        return;
    float mapped;
    if (m_timeMode == kAbsoluteMode) {
        mapped = m_timeEnvelope.GetValue();
    } else {
        const float l = m_localTime;
        const float delta = l - m_lastLocalTime;
        // A step from 1.00 to 1.04 s at speed 0.5 just adds 0.02. A larger or backward step would
        // make the running sum wrong, so it is rebuilt.
        if (delta >= 0.0f && delta <= 0.1f)
            m_integratedTime += m_speed.GetValue() * delta;
        else
            m_integratedTime = IntegrateSpeed(context, l, flag);
        // Must hold the unstretched time, so it is stored before m_localTime is overwritten below;
        // the next delta compares two unstretched times.
        m_lastLocalTime = l;
        mapped = m_integratedTime;
    }
    m_localTime = m_timeOffset.GetValue() + mapped - (flag ? m_previousTimeOffset.GetValue() : 0.0f);
}

void TimeStretchNode::RemapTime(RenderContext* context, float savedTime, float savedPreviousTime)
{
    // The owner time takes the stretched value before m_time may be put back, so followers of the
    // owner time see it in both cases.
    context->m_ownerTime = context->m_time;
    if (m_affectsLWSOnly) {
        context->m_time = savedTime;
        context->m_previousTime = savedPreviousTime;
    }
}

template <typename VisitChildren>
void TimeStretchNode::Traverse(BaseNode* parent, RenderContext* context, BaseRenderManager* manager, Pass pass,
                               VisitChildren visitChildren)
{
    // A disabled node also hides its children from the pass, whereas one outside its range still
    // visits them without evaluating itself.
    if (!m_enabled)
        return;
    const bool active = m_timeOwner != nullptr || IsInRangeAt(context->m_absoluteTime);
    const float savedTime = context->m_time;
    const float savedPrevious = context->m_previousTime;
    const float savedDelta = context->m_deltaTime;
    const float savedOwner = context->m_ownerTime;
    // With a time owner, this node is evaluated at the owner's time rather than its parent's.
    if (m_timeOwner)
        context->m_time = context->m_ownerTime;
    const bool outOfRangeRenders = pass == Pass::Render && manager && manager->m_renderOutOfRange;
    if (active || outOfRangeRenders) {
        Evaluate(parent, context);
        context->m_time = std::max(context->m_time, 0.0f);
        if (pass == Pass::Render) {
            UpdateExposedResources(context);
            PrepareRender(context);
            context->m_currentNode = this;
        }
        // The start is in hundredths of a second, so 250 shifts the children's times by 2.5 s.
        context->m_time += float(m_startTime) * 0.01f;
        context->m_previousTime += float(m_startTime) * 0.01f;
        context->m_deltaTime *= m_speed.GetValue();
    }
    // With a time owner, the children get the incoming times back and the owner time is left
    // alone; only the scaled delta still reaches them.
    if (m_timeOwner) {
        context->m_time = savedTime;
        context->m_previousTime = savedPrevious;
    } else {
        RemapTime(context, savedTime, savedPrevious);
    }
    visitChildren();
    // Siblings visited next share this context, so all four values are put back.
    context->m_time = savedTime;
    context->m_previousTime = savedPrevious;
    context->m_deltaTime = savedDelta;
    context->m_ownerTime = savedOwner;
}

void TimeStretchNode::RenderHierarchy(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    if (!parent)
        context->ClearNodePath();
    Traverse(parent, context, manager, Pass::Render, [&] { RenderChildren(parent, context, manager); });
}

void TimeStretchNode::EvaluateHierarchy(BaseNode* parent, RenderContext* context)
{
    Traverse(parent, context, nullptr, Pass::Evaluate, [&] {
        for (uint32_t i = 0; i < m_children.GetCount(); ++i)
            if (BaseNode* child = m_children[i])
                child->EvaluateHierarchy(this, context);
    });
}

void TimeStretchNode::EvaluatePath(RenderContext* context, const NodeList& path, int32_t length, int32_t& index)
{
    // The path runs from leaf to root: index + 1 is the parent and index - 1 the next node down.
    // The index is shared by reference through the recursion.
    BaseNode* parent = index < length - 1 ? path[uint32_t(index + 1)] : nullptr;
    Traverse(parent, context, nullptr, Pass::Path, [&] {
        if (index > 0) {
            --index;
            if (BaseNode* next = path[uint32_t(index)])
                next->EvaluatePath(context, path, length, index);
        }
    });
}

} // namespace Tessarine::Scenegraph
