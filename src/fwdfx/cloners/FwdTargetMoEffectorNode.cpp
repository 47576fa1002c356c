#include "fwdfx/cloners/FwdTargetMoEffectorNode.h"

namespace Tessarine::FwdFX {

void FwdTargetMoEffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    auto& node = ApplyEffector(target);
    // Active-channel bit 0 turns the pitch, bit 1 the heading.
    node.m_activeChannels = (m_affectHeading ? 2 : 0) + (m_affectPitch ? 1 : 0);
    node.m_applyModePosition = 0;
    node.m_applyModeScale = 0;
}

} // namespace Tessarine::FwdFX
