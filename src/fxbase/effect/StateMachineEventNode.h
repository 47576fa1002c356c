#pragma once
// "State Machine Event": an event below a state of a state machine; it fires
// where its "Activate" value passes 0.5 and leads to the states whose
// "Incoming Events" input links to it.

#include "fxbase/effect/SingleValueNode.h"
#include "scenegraph/logic/StateMachineEventNode.h"

namespace Tessarine::FXBase {

class StateMachineEventNode
    : public SingleValueNode<Scenegraph::StateMachineEventNode, &Scenegraph::StateMachineEventNode::m_activate> {
public:
    StateMachineEventNode();
};

} // namespace Tessarine::FXBase
