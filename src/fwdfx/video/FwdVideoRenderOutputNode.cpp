/*
 * Binds the embedded run-time node at construction and unbinds it in the destructor body, while
 * m_node still exists.
 */
#include "fwdfx/video/FwdVideoRenderOutputNode.h"

namespace Tessarine::FwdFX {

FwdVideoRenderOutputNode::FwdVideoRenderOutputNode()
    : FwdBaseVideoProcessingNode("Video Output Renderer", true, true, true)
{
    BindSceneNode(&m_node);
    SetName(GetTypeName());
}

FwdVideoRenderOutputNode::~FwdVideoRenderOutputNode() { BindSceneNode(nullptr); }

} // namespace Tessarine::FwdFX
