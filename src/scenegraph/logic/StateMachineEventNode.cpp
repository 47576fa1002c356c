#include "scenegraph/logic/StateMachineEventNode.h"

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_stateMachineEventNodeListed =
        ListParameterTable("StateMachineEventNode", kStateMachineEventNodeParameters);

} // namespace

StateMachineEventNode::StateMachineEventNode() { NameParameters(*this, kStateMachineEventNodeParameters); }

StateMachineEventNode::~StateMachineEventNode() = default;

uint32_t StateMachineEventNode::GetTypeId() const { return kTypeId; }

} // namespace Tessarine::Scenegraph
