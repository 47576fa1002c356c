#include "fwdfx/video/FwdVideoDownsampleNode.h"

namespace Tessarine::FwdFX {

void FwdVideoDownsampleNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdVideoIteratedFilter::ApplyProperties(target);
    m_node.m_mode = m_mode;
}

} // namespace Tessarine::FwdFX
