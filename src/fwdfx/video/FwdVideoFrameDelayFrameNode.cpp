#include "fwdfx/video/FwdVideoFrameDelayFrameNode.h"

#include "fwdfx/video/FwdVideoFrameBufferNode.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

FwdVideoFrameDelayFrameNode::FwdVideoFrameDelayFrameNode()
    : FwdBaseVideoProcessingNode("Frame Delay Frame", true, true, true)
{
    BindSceneNode(&m_node);
    AddFloatProperty("Attributes", "Frame Index", "0", &m_frameIndex);
    SetName(GetTypeName());
}

FwdVideoFrameDelayFrameNode::~FwdVideoFrameDelayFrameNode() { BindSceneNode(nullptr); }

void FwdVideoFrameDelayFrameNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseVideoProcessingNode::ApplyProperties(target);
    Fwd::FrameDelayFrameNode& node = FXBase::ApplyTargetOf(target, m_node);
    BindEnvelope("Attributes", "Frame Index", 0, &node.m_frameIndex);
    node.m_needsProcessing = 1;
}

bool FwdVideoFrameDelayFrameNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return FwdVideoFrameBufferNode::DescribeGrabActive(request)
           || FwdBaseVideoProcessingNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
