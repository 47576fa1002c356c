#include "fwdfx/generators/FwdPlasmaGeneratorNode.h"

namespace Tessarine::FwdFX {

void FwdPlasmaGeneratorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseGeneratorNode::ApplyProperties(target);
    N& node = FXBase::ApplyTargetOf<N>(target, m_node);
    // The blend amount also reaches the own plasma when the target is not
    // one (the generator base drives a found generator only).
    BindEnvelope("Rendering", "Blend Amount", 0, &node.m_blendAmount);
}

} // namespace Tessarine::FwdFX
