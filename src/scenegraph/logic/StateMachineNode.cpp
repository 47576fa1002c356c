/*
 * Each frame Render evaluates the children, rebuilds the list of active states and settles the
 * current index; RenderChildren and CollectActiveCamera then read that index without changing it.
 * The index counts positions in m_states, not among the children. A negative index means that no
 * state is chosen yet, and Render turns it into the first state as soon as one exists.
 */
#include "scenegraph/logic/StateMachineNode.h"

#include "scenegraph/logic/ChosenChild.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/logic/StateMachineEventNode.h"
#include "scenegraph/logic/StateMachineStateNode.h"

namespace Tessarine::Scenegraph {

namespace {

constexpr const char* kStateMachineSource = "StateMachineNode";
constexpr float kFireThreshold = 0.5f;

} // namespace

StateMachineNode::StateMachineNode() = default;

StateMachineNode::~StateMachineNode() = default;

uint32_t StateMachineNode::GetTypeId() const { return kTypeId; }

void StateMachineNode::Reset()
{
    m_currentState = -1;
    m_stateTime = 0;
}

void StateMachineNode::RebuildStates()
{
    const int32_t previous = m_states.GetCount();
    m_states.SetCount(0);
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        BaseNode* child = GetChild(i);
        // Inactive states are left out, so the later ones move down an index.
        if (child && child->IsKindOf(StateMachineStateNode::kTypeId) && child->m_active)
            m_states.PushBack(static_cast<StateMachineStateNode*>(child));
    }
    // Going back to no state here keeps the index from pointing past the end of a list that
    // shrank.
    if (m_states.GetCount() != previous)
        Reset();
}

std::string StateMachineNode::GetCurrentStateName()
{
    // This does not pick a first state, so the name stays empty after a reset until Render runs.
    RebuildStates();
    return HasCurrentState() ? m_states[m_currentState]->m_name : std::string();
}

void StateMachineNode::SwitchOnEvents(const RenderContext* context)
{
    // The caller must have checked HasCurrentState, as the index is used unchecked.
    const StateMachineStateNode* current = m_states[m_currentState];
    for (uint32_t i = 0; i < current->GetNumChildren(); ++i) {
        BaseNode* child = current->GetChild(i);
        if (!child || !child->IsKindOf(StateMachineEventNode::kTypeId) || !child->m_active)
            continue;
        // The context holds this node's local time; the event's own start
        // is not subtracted.
        if (!child->IsTimeInRange(context->m_time))
            continue;
        // The comparison is strict: exactly 0.5 does not fire, and the negated form rejects NaN
        // too.
        if (!(static_cast<StateMachineEventNode*>(child)->m_activate.GetValue() > kFireThreshold))
            continue;
        for (int32_t s = 0; s < m_states.GetCount(); ++s)
            if (m_states[s]->HasIncomingEvent(child)) {
                m_currentState = s;
                break;
            }
        // The first fired event ends the search even if no state lists it, so there is at most one
        // switch per call.
        return;
    }
}

void StateMachineNode::Render(RenderContext* context, BaseRenderManager*)
{
    for (uint32_t i = 0; i < GetNumChildren(); ++i)
        if (BaseNode* child = GetChild(i))
            child->EvaluateHierarchy(this, context);
    RebuildStates();
    // The events of the starting state are tested in the same call, so the first frame can already
    // end in another state.
    if (m_currentState < 0 && m_states.GetCount() > 0)
        m_currentState = 0;
    if (HasCurrentState())
        SwitchOnEvents(context);
}

void StateMachineNode::RenderChildren(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    if (!m_enabled) {
        BaseNode::RenderChildren(parent, context, manager);
        return;
    }
    // With no state chosen the index may be -1, so a null pointer is passed on instead of reading
    // the list.
    const bool chosen = HasCurrentState();
    RenderChosenChild(*this, chosen, chosen ? m_states[m_currentState] : nullptr, context, manager, kStateMachineSource, "state");
}

void StateMachineNode::CollectActiveCamera(float time, BaseCameraNode*& best, int32_t key)
{
    if (!m_enabled) {
        BaseNode::CollectActiveCamera(time, best, key);
        return;
    }
    const bool chosen = HasCurrentState();
    CollectCameraFromChosenChild(*this, chosen, chosen ? m_states[m_currentState] : nullptr, time, best, key, kStateMachineSource,
                                 "state");
}

} // namespace Tessarine::Scenegraph
