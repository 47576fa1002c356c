#include "fwdfx/video/FwdVideoTemporalNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const char* const kAttributes = "Attributes";

const std::vector<PropertyAnswer>& TemporalAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Use Absolute Difference", Request::WIDGET_CHECKBOX, {}, {}},
        {"Mode", Request::WIDGET_DROPDOWN, {{0, "Min"}, {1, "Max"}, {2, "Average"}}, {}},
    };
    return answers;
}

} // namespace

FwdVideoFrameDifferenceNode::FwdVideoFrameDifferenceNode() : FwdVideoFilterNode("Video Frame Difference")
{
    AddFloatProperty(kAttributes, "Intensity Scale", "1.0", nullptr);
    AddIntProperty(kAttributes, "Num Frames", "1", &m_numFrames);
    AddIntProperty(kAttributes, "Use Absolute Difference", "1", &m_useAbsoluteDifference);
}

void FwdVideoFrameDifferenceNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoFrameDifferenceNode& node = ApplyTarget(target);
    BindEnvelope(kAttributes, "Intensity Scale", 0, &node.m_intensityScale);
    node.m_historyDepth = m_numFrames;
    node.m_absolute = m_useAbsoluteDifference != 0 ? 1 : 0;
    node.m_needsProcessing = 1;
}

bool FwdVideoFrameDifferenceNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, TemporalAnswers()) || FwdVideoFilterNode::DescribeProperty(request);
}

FwdVideoTemporalFilterNode::FwdVideoTemporalFilterNode() : FwdVideoFilterNode("Video Temporal Filter")
{
    AddIntProperty(kAttributes, "Mode", "0", &m_mode);
    AddIntProperty(kAttributes, "Num Frames", "4", &m_numFrames);
}

void FwdVideoTemporalFilterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoTemporalFilterNode& node = ApplyTarget(target);
    node.m_kernelWidth = m_numFrames;
    node.m_filterMode = m_mode;
    node.m_needsProcessing = 1;
}

bool FwdVideoTemporalFilterNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, TemporalAnswers()) || FwdVideoFilterNode::DescribeProperty(request);
}

FwdVideoRetimeNode::FwdVideoRetimeNode() : FwdVideoFilterNode("Video Retime")
{
    AddFloatProperty(kAttributes, "Frame Rate", "15", nullptr);
    AddFloatProperty(kAttributes, "Motion Blur Amount", "1", nullptr);
}

void FwdVideoRetimeNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoRetimeNode& node = ApplyTarget(target);
    BindEnvelope(kAttributes, "Frame Rate", 0, &node.m_frameRate);
    BindEnvelope(kAttributes, "Motion Blur Amount", 0, &node.m_motionBlurAmount);
    node.m_needsProcessing = 1;
}

FwdVideoMotionBlurNode::FwdVideoMotionBlurNode() : FwdVideoFilterNode("Video Motion Blur")
{
    AddFloatProperty(kAttributes, "Motion Blur Amount", "1", nullptr);
}

void FwdVideoMotionBlurNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoMotionBlurNode& node = ApplyTarget(target);
    BindEnvelope(kAttributes, "Motion Blur Amount", 0, &node.m_motionBlurAmount);
    node.m_needsProcessing = 1;
}

} // namespace Tessarine::FwdFX
