#include "fwdfx/video/FwdVideoRenderSourceNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"

namespace Tessarine::FwdFX {

void FwdVideoRenderSourceNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseVideoProcessingNode::Update(context);
    m_node.m_needsProcessing = 1;
    m_node.m_sourceType =
            m_sourceType != 0 ? Fwd::VideoRenderSourceNode::kSolidGeometry : Fwd::VideoRenderSourceNode::kAllRendered;
}

// The factories of this source's node types, which VideoTypes.cpp lists.
template FXBase::Node* CreateNodeOf<FwdVideoRenderSourceNode>();

} // namespace Tessarine::FwdFX
