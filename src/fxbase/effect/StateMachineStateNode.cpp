/*
 * Copies the node's name to its run-time state before the base update, so a rename takes effect
 * with the next update.
 */
#include "fxbase/effect/StateMachineStateNode.h"

namespace Tessarine::FXBase {

void StateMachineStateNode::Update(UpdateContext& context)
{
    WriteTimeBar();
    m_runtime.m_name = m_name;
    Node::Update(context);
}

} // namespace Tessarine::FXBase
