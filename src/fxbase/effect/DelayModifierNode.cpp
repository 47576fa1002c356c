/*
 * Ties the delay node's editable attributes and their default texts to members of the run-time
 * node, whose own state ResetRuntimeState clears.
 */
#include "fxbase/effect/DelayModifierNode.h"

namespace Tessarine::FXBase {

using DelayR = Scenegraph::DelayModifierNode;

DelayModifierNode::DelayModifierNode()
    : ValueModifierNode("Delay Value", "Delay Value",
                        {{"Attributes", "Value", "0", &DelayR::m_valueEnvelope, nullptr},
        {"Attributes", "Delay Time", "1", &DelayR::m_delayTime, nullptr},
        {"Attributes", "Scale", "1", &DelayR::m_scale, nullptr},
        ModifierOperationProperty<DelayR>()})
{}

void DelayModifierNode::ResetRuntimeState()
{
    m_runtime.ResetState();
}

} // namespace Tessarine::FXBase
