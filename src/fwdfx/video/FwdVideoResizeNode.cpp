#include "fwdfx/video/FwdVideoResizeNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

namespace Tessarine::FwdFX {

void FwdVideoResizeNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseVideoProcessingNode::ApplyProperties(target);
    // The values always go to the embedded node.
    m_node.m_sourceRect[0] = m_sourceX;
    m_node.m_sourceRect[1] = m_sourceY;
    m_node.m_sourceRect[2] = m_sourceX + m_sourceWidth;
    m_node.m_sourceRect[3] = m_sourceY + m_sourceHeight;
    m_node.m_outputWidth = m_destinationWidth;
    m_node.m_outputHeight = m_destinationHeight;
    m_node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX

namespace Tessarine::FwdFX {

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoResizeNode>();

} // namespace Tessarine::FwdFX
