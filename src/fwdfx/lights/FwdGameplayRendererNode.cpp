/*
 * Runs the base update, then passes the kept integer on as a flag, nonzero meaning on.
 */
#include "fwdfx/lights/FwdGameplayRendererNode.h"

namespace Tessarine::FwdFX {

void FwdGameplayRendererNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    m_node.m_debugRendering = m_debugRendering != 0;
}

} // namespace Tessarine::FwdFX
