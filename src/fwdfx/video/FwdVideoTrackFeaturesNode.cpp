#include "fwdfx/video/FwdVideoTrackFeaturesNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kTrackFeaturesAttributes = "Attributes";
const char* const kMatchNewFeatures = "Match New Feature Points";

const std::vector<PropertyAnswer>& TrackFeaturesAnswers()
{
    static const std::vector<PropertyAnswer> table = {
            {kMatchNewFeatures, FXBase::PropertyRequest::WIDGET_CHECKBOX, {}, {}},
    };
    return table;
}

} // namespace

FwdVideoTrackFeaturesNode::FwdVideoTrackFeaturesNode()
    : FwdBaseVideoProcessingNode("Video Track Features", true, true, true)
{
    BindSceneNode(&m_node);
    AddFloatProperty(kTrackFeaturesAttributes, "Tracking Distance Bias", "0", &m_distanceBias);
    AddFloatProperty(kTrackFeaturesAttributes, "Tracking Max Error", "1", &m_maxError);
    AddFloatProperty(kTrackFeaturesAttributes, "Tracking Max Distance Per Frame", "100", &m_maxMove);
    AddIntProperty(kTrackFeaturesAttributes, kMatchNewFeatures, "0", &m_matchNewFeatures);
    SetName(GetTypeName());
}

FwdVideoTrackFeaturesNode::~FwdVideoTrackFeaturesNode() { BindSceneNode(nullptr); }

void FwdVideoTrackFeaturesNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseVideoProcessingNode::ApplyProperties(target);
    Fwd::VideoTrackFeaturesNode& node = FXBase::ApplyTargetOf(target, m_node);
    BindEnvelope(kTrackFeaturesAttributes, "Tracking Distance Bias", 0, &node.m_distanceBias);
    BindEnvelope(kTrackFeaturesAttributes, "Tracking Max Error", 0, &node.m_maxError);
    BindEnvelope(kTrackFeaturesAttributes, "Tracking Max Distance Per Frame", 0, &node.m_maxMove);
    node.m_needsProcessing = 1;
    node.m_matchNewFeatures = m_matchNewFeatures;
}

bool FwdVideoTrackFeaturesNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, TrackFeaturesAnswers()) || FwdBaseVideoProcessingNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
