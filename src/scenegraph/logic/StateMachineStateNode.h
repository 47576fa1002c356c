#pragma once
// A state of a state machine: its subtree renders while it is the current
// state; "Incoming Events" lists the events that switch to it.

#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeInput.h"

#include <string>

namespace Tessarine::Scenegraph {

class StateMachineStateNode : public BaseNode {
public:
    static constexpr uint32_t kPrime = 2069;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseNode::kTypeId, kPrime);

    StateMachineStateNode();
    ~StateMachineStateNode() override;

    uint32_t GetTypeId() const override;
    // "Incoming Events", then BaseNode's.
    int32_t GetNodeInputs(NodeInputList& out) override;

    bool HasIncomingEvent(const BaseNode* event) const;

    std::string m_name;
    NodeInput m_incomingEvents;
};

} // namespace Tessarine::Scenegraph
