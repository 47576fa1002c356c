#include "fwdfx/video/FwdVideoFindFeaturesNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kFindFeaturesAttributes = "Attributes";

const std::vector<PropertyAnswer>& FindFeaturesAnswers()
{
    static const std::vector<PropertyAnswer> table = {
            {"Mode",
             FXBase::PropertyRequest::WIDGET_DROPDOWN,
             {{0, "Corners"}, {1, "Edge Junctions"}, {2, "Edges"}},
             {}},
    };
    return table;
}

} // namespace

FwdVideoFindFeaturesNode::FwdVideoFindFeaturesNode() : FwdBaseVideoProcessingNode("Video Find Features", true, true, true)
{
    BindSceneNode(&m_node);
    AddIntProperty(kFindFeaturesAttributes, "Mode", "0", &m_mode);
    AddFloatProperty(kFindFeaturesAttributes, "Feature Threshold", "0.001", &m_threshold);
    AddFloatProperty(kFindFeaturesAttributes, "Feature Minimum Distance", "5", &m_minimumDistance);
    AddFloatProperty(kFindFeaturesAttributes, "Edge Junction Radius", "15", &m_junctionRadius);
    AddFloatProperty(kFindFeaturesAttributes, "Edge Junction Angle Threshold", "15", &m_junctionAngle);
    SetName(GetTypeName());
}

FwdVideoFindFeaturesNode::~FwdVideoFindFeaturesNode() { BindSceneNode(nullptr); }

void FwdVideoFindFeaturesNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseVideoProcessingNode::ApplyProperties(target);
    Fwd::VideoFindFeaturesNode& node = FXBase::ApplyTargetOf(target, m_node);
    BindEnvelope(kFindFeaturesAttributes, "Feature Threshold", 0, &node.m_threshold);
    BindEnvelope(kFindFeaturesAttributes, "Feature Minimum Distance", 0, &node.m_minimumDistance);
    BindEnvelope(kFindFeaturesAttributes, "Edge Junction Radius", 0, &node.m_junctionRadius);
    BindEnvelope(kFindFeaturesAttributes, "Edge Junction Angle Threshold", 0, &node.m_junctionAngle);
    node.m_mode = m_mode;
    node.m_needsProcessing = 1;
}

bool FwdVideoFindFeaturesNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, FindFeaturesAnswers()) || FwdBaseVideoProcessingNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
