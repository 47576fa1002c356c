/*
 * Binds the active value and the mode as properties, and on reset turns looping off and returns
 * the loop time to 0.
 */
#include "fxbase/effect/LoopTimeNode.h"

namespace Tessarine::FXBase {

LoopTimeNode::LoopTimeNode()
{
    AddFloatProperty("Attributes", "Active", "1", &m_activeValue);
    AddIntProperty("Attributes", "Mode", "0", &m_mode);
}

void LoopTimeNode::ApplyProperties(RuntimeNode* /*node*/)
{
    ApplyActiveAndMode();
}

void LoopTimeNode::ResetRuntime()
{
    m_runtime.m_looping = 0;
    m_runtime.m_loopTime = 0.0;
}

} // namespace Tessarine::FXBase
