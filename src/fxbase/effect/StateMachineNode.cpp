/*
 * Shows the run-time machine's state as text and resets the machine on certain events. The state
 * flows one way, from m_runtime through m_currentState into the property, on each update.
 */
#include "fxbase/effect/StateMachineNode.h"

#include "fxbase/application/Event.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/property/PropertyString.h"

namespace Tessarine::FXBase {

StateMachineNode::StateMachineNode()
{
    SetNodeShape(2);
    PropertyString* property = AddStringProperty("Attributes", "Current State", "", &m_currentState);
    // The node writes the value itself every frame.
    if (property) property->SetRecordValues(true);
}

void StateMachineNode::Update(UpdateContext& context)
{
    WriteTimeBar();
    m_currentState = m_runtime.GetCurrentStateName();
    // The property has to be given the text as well, because a later evaluation would otherwise
    // put its older value back into m_currentState.
    if (Property* property = FindProperty("Attributes", "Current State")) property->FromText(m_currentState.c_str());
    Node::Update(context);
}

void StateMachineNode::OnEvent(Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    // The reset comes before the base handling, which therefore already meets a machine that has
    // started over.
    if (event.GetType() == EVENT_OUTOFRANGE || event.GetType() == EVENT_RESETSTATE) m_runtime.Reset();
    Node::OnEvent(event);
}

bool StateMachineNode::DescribeProperty(PropertyRequest& request)
{
    // An edit would be overwritten by the next update, hence read-only.
    if (PropertyChoices::Asks(request, PropertyRequest::REQUEST_READ_ONLY, "Current State")) {
        request.m_readOnly = true;
        return true;
    }
    return StandardBuiltInNode::DescribeProperty(request);
}

} // namespace Tessarine::FXBase
