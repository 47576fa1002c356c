/*
 * Applies the shared values, then adds the uniform scale flag and seed where the target is the GPU
 * class.
 */
#include "fwdfx/cloners/FwdRandomiseMoEffectorNode.h"

namespace Tessarine::FwdFX {

void FwdRandomiseMoEffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    auto& node = ApplyEffector(target);
    if (auto* gpu = dynamic_cast<Fwd::RandomiseMoEffectorNode*>(&node)) {
        // Either switch is enough: 0 and 1 give 1, and only 0 and 0 give 0.
        gpu->m_useUniformScale = (m_uniformRandomScale || m_uniformScale) ? 1 : 0;
        gpu->m_seed = m_seed;
    }
}

} // namespace Tessarine::FwdFX
