#include "fwdfx/video/FwdVideoRenderSourceNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

FwdVideoRenderSourceNode::FwdVideoRenderSourceNode()
    : FwdBaseVideoProcessingNode("Rendered Video Source", true, true, true)
{
    BindSceneNode(&m_node);
    AddIntProperty("Attributes", "Source Type", "0", &m_sourceType);
    SetName(GetTypeName());
}

FwdVideoRenderSourceNode::~FwdVideoRenderSourceNode() { BindSceneNode(nullptr); }

void FwdVideoRenderSourceNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseVideoProcessingNode::Update(context);
    m_node.m_needsProcessing = 1;
    m_node.m_sourceType =
            m_sourceType != 0 ? Fwd::VideoRenderSourceNode::kSolidGeometry : Fwd::VideoRenderSourceNode::kAllRendered;
}

bool FwdVideoRenderSourceNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> kAnswers = {
            {"Source Type", FXBase::PropertyRequest::WIDGET_DROPDOWN, {{0, "All Rendered"}, {1, "Solid Geometry"}}, {}},
    };
    return AnswerFromTable(request, kAnswers) || FwdBaseVideoProcessingNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
