/*
 * Lets a sub-node record collect its input slots from the lightwave node it owns and tie them to
 * its input links.
 */
#include "fxbase/application/Node.h"
#include "fxbase/application/RuntimeNode.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FXBase {

Node::ChildNode::ChildNode() = default;

Node::ChildNode::~ChildNode()
{
    m_inputs.Clear();
    delete m_lightwaveNode;
}

void Node::ChildNode::CollectInputSlots(bool ownInputsOnly)
{
    m_inputs.Collect(m_lightwaveNode, ownInputsOnly);
}

void Node::ChildNode::ResolveInputLinks()
{
    // Old slots are cleared first, so a repeated call starts afresh.
    m_inputs.Clear();
    CollectInputSlots(false);
    m_inputs.Resolve(m_inputLinks);
}

RuntimeEnvelope* Node::ChildNode::GetRuntimeValue(Property* property)
{
    return m_lightwaveNode && property ? m_lightwaveNode->FindEnvelope(property->GetName()) : nullptr;
}

} // namespace Tessarine::FXBase
