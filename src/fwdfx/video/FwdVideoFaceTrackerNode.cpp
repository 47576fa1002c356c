#include "fwdfx/video/FwdVideoFaceTrackerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/FwdMRDatabaseResource.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

const char* const kAttributes = "Attributes";

const std::vector<PropertyAnswer>& FaceTrackerAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Low Latency", Request::WIDGET_CHECKBOX, {}, {}},
        {"Show Bounding Boxes", Request::WIDGET_CHECKBOX, {}, {}},
        {"Output Image Mode",
         Request::WIDGET_DROPDOWN,
         {{0, "Original Image"}, {1, "Face Mask"}, {2, "Face Mask+RGB"}, {3, "Original Image With Alpha Mask"}},
         {}},
        {"Training Database", Request::WIDGET_NONE, {}, {FwdMRDatabaseResource::kTypeId}},
    };
    return answers;
}

} // namespace

FwdVideoFaceTrackerNode::FwdVideoFaceTrackerNode() : FwdVideoFilterNode("FaceTracker Face Tracking")
{
    AddIntProperty(kAttributes, "Downsample Steps", "2", &m_downsampleSteps);
    AddIntProperty(kAttributes, "Frame Skips", "0", &m_frameSkips);
    AddIntProperty(kAttributes, "Low Latency", "0", &m_lowLatency);
    AddIntProperty(kAttributes, "Output Image Mode", "2", &m_outputImageMode);
    AddIntProperty(kAttributes, "Show Bounding Boxes", "0", &m_showBoundingBoxes);
    AddResourceProperty(kAttributes, "Training Database", "0", &m_trainingDatabase);
}

void FwdVideoFaceTrackerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoFaceTrackerNode& node = ApplyTarget(target);
    node.m_downsampleSteps = m_downsampleSteps;
    node.m_frameSkips = m_frameSkips;
    node.m_lowLatency = m_lowLatency;
    node.m_outputMode = m_outputImageMode;
    node.m_showBoundingBoxes = m_showBoundingBoxes;
    const auto* database = dynamic_cast<const FwdMRDatabaseResource*>(m_trainingDatabase);
    node.m_trainingDatabase = database ? database->GetDatabase() : nullptr;
    node.m_needsProcessing = 1;
}

bool FwdVideoFaceTrackerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, FaceTrackerAnswers()) || FwdVideoFilterNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
