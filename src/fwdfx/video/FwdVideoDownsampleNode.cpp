#include "fwdfx/video/FwdVideoDownsampleNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

FwdVideoDownsampleNode::FwdVideoDownsampleNode() : FwdVideoIteratedFilter("Video Downsample", "Iterations")
{
    AddIntProperty("Attributes", "Mode", "0", &m_mode);
}

void FwdVideoDownsampleNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdVideoIteratedFilter::ApplyProperties(target);
    m_node.m_mode = m_mode;
}

bool FwdVideoDownsampleNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
            {"Mode",
             FXBase::PropertyRequest::WIDGET_DROPDOWN,
             {{0, "Filtered"},
              {1, "Point Sampled"},
              {2, "Min Of Samples"},
              {3, "Max Of Samples"},
              {4, "Bilinear Filtered"}},
             {}},
    };
    return AnswerFromTable(request, answers) || FwdVideoIteratedFilter::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
