#pragma once
// An event of a state machine, placed below a state: while its state is
// current, the event fires when "Activate" is above 0.5 within the event's
// time range. States list the events that lead into them.

#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class StateMachineEventNode : public WithParameters<StateMachineEventNode, BaseNode> {
public:
    static constexpr uint32_t kPrime = 2063;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseNode::kTypeId, kPrime);

    StateMachineEventNode();
    ~StateMachineEventNode() override;

    uint32_t GetTypeId() const override;

    Envelope m_activate;
};

using StateMachineEventNodeParameter = Parameter<StateMachineEventNode>;
inline constexpr StateMachineEventNodeParameter kStateMachineEventNodeParameters[] = {
        StateMachineEventNodeParameter{&StateMachineEventNode::m_activate, "Activate", "0"},
};
constexpr const auto& ParametersOf(const StateMachineEventNode*) { return kStateMachineEventNodeParameters; }

} // namespace Tessarine::Scenegraph
