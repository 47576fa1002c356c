#include "fwdfx/video/FwdVideoTemporalNodes.h"

namespace Tessarine::FwdFX {

void FwdVideoFrameDifferenceNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoFrameDifferenceNode& node = ApplyTarget(target);
    node.m_absolute = m_useAbsoluteDifference != 0 ? 1 : 0;
    node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX
