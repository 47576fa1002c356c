#include "fxbase/effect/DelayModifierNode.h"

namespace Tessarine::FXBase {

using R = Scenegraph::DelayModifierNode;

DelayModifierNode::DelayModifierNode()
    : ValueModifierNode("Delay Value", "Delay Value",
                        {{"Attributes", "Value", "0", &R::m_valueEnvelope, nullptr},
        {"Attributes", "Delay Time", "1", &R::m_delayTime, nullptr},
        {"Attributes", "Scale", "1", &R::m_scale, nullptr},
        ModifierOperationProperty<R>()})
{}

void DelayModifierNode::ResetRuntimeState()
{
    m_runtime.ResetState();
}

} // namespace Tessarine::FXBase
