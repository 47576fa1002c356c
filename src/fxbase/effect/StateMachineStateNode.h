#pragma once
// "State Machine State": one state of the State Machine node above it,
// known by the node's name. Its State Machine Event sub-nodes are the events
// that leave it; its run-time "Incoming Events" input holds the events that
// lead to it.

#include "fxbase/effect/BuiltInNode.h"
#include "scenegraph/logic/StateMachineStateNode.h"

namespace Tessarine::FXBase {

class StateMachineStateNode : public StandardBuiltInNode<Scenegraph::StateMachineStateNode> {
public:
    StateMachineStateNode() = default;

    // The node's current name becomes the run-time state's name.
    void Update(UpdateContext& context) override;
};

} // namespace Tessarine::FXBase
