#pragma once
// "State Machine": its State Machine State sub-nodes are the states, the
// State Machine Event sub-nodes of each state the events that leave it, and
// links from an event into a state's "Incoming Events" input the
// transitions. The run-time machine switches states; the node shows the
// state reached in its "Current State" property.

#include "fxbase/effect/BuiltInNode.h"
#include "scenegraph/logic/StateMachineNode.h"

#include <string>

namespace Tessarine::FXBase {

class StateMachineNode : public StandardBuiltInNode<Scenegraph::StateMachineNode> {
public:
    StateMachineNode();

    void Update(UpdateContext& context) override;
    void OnEvent(Event& event) override;
    bool DescribeProperty(PropertyRequest& request) override;

    std::string m_currentState;
};

} // namespace Tessarine::FXBase
