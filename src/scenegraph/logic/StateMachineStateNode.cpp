/*
 * Lists the events that lead into a state as a node input and answers whether a given event is
 * among them.
 */
#include "scenegraph/logic/StateMachineStateNode.h"

#include "scenegraph/logic/StateMachineEventNode.h"

namespace Tessarine::Scenegraph {

StateMachineStateNode::StateMachineStateNode() : m_incomingEvents("Incoming Events")
{
    m_incomingEvents.AddAcceptedType(StateMachineEventNode::kTypeId);
}

StateMachineStateNode::~StateMachineStateNode() = default;

uint32_t StateMachineStateNode::GetTypeId() const { return kTypeId; }

int32_t StateMachineStateNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_incomingEvents);
    // The 1 counts the input pushed above.
    return 1 + BaseNode::GetNodeInputs(out);
}

bool StateMachineStateNode::HasIncomingEvent(const BaseNode* event) const
{
    // Events match by address, so another event with equal settings does not count.
    for (uint32_t i = 0; i < m_incomingEvents.GetNumLinks(); ++i)
        if (m_incomingEvents.GetNode(i) == event)
            return true;
    return false;
}

} // namespace Tessarine::Scenegraph
