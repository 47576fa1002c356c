#include "fwdfx/video/FwdVideoFrameBufferNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

FwdVideoFrameBufferNode::FwdVideoFrameBufferNode() : FwdBaseVideoProcessingNode("Video Frame Buffer", true, true, true)
{
    BindSceneNode(&m_node);
    AddIntProperty("Attributes", "Frame Grab Active", "1", &m_grabActive);
    AddFloatProperty("Attributes", "Frame Grab Rate", "0", &m_grabRate);
    SetName(GetTypeName());
}

FwdVideoFrameBufferNode::~FwdVideoFrameBufferNode() { BindSceneNode(nullptr); }

void FwdVideoFrameBufferNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseVideoProcessingNode::ApplyProperties(target);
    Fwd::VideoFrameBufferNode& node = FXBase::ApplyTargetOf(target, m_node);
    node.m_grabActive = m_grabActive;
    BindEnvelope("Attributes", "Frame Grab Rate", 0, &node.m_frameGrabRate);
    node.m_needsProcessing = 1;
}

bool FwdVideoFrameBufferNode::DescribeGrabActive(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> kAnswers = {
            {"Frame Grab Active", FXBase::PropertyRequest::WIDGET_CHECKBOX, {}, {}},
    };
    return AnswerFromTable(request, kAnswers);
}

bool FwdVideoFrameBufferNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return DescribeGrabActive(request) || FwdBaseVideoProcessingNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
