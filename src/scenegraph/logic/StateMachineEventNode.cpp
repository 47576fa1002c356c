#include "scenegraph/logic/StateMachineEventNode.h"

namespace Tessarine::Scenegraph {

StateMachineEventNode::StateMachineEventNode() : m_activate("Activate", 0.0f) {}

StateMachineEventNode::~StateMachineEventNode() = default;

uint32_t StateMachineEventNode::GetTypeId() const { return kTypeId; }

int32_t StateMachineEventNode::GetEnvelopes(EnvelopeList& out)
{
    out.PushBack(&m_activate);
    return 1;
}

} // namespace Tessarine::Scenegraph
