#include "fwdfx/video/FwdVideoBlobTrackerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kBlobTrackerAttributes = "Attributes";

} // namespace

FwdVideoBlobTrackerNode::FwdVideoBlobTrackerNode() : FwdVideoFilterNode("Video Blob Tracker")
{
    AddFloatProperty(kBlobTrackerAttributes, "Threshold", "0.1", &m_threshold);
    AddFloatProperty(kBlobTrackerAttributes, "Max Radius", "1", &m_maxRadius);
    AddResourceProperty(kBlobTrackerAttributes, "Shader", "0", &m_shader);
}

void FwdVideoBlobTrackerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoBlobTrackerNode& node = ApplyTarget(target);
    BindEnvelope(kBlobTrackerAttributes, "Threshold", 0, &node.m_threshold);
    BindEnvelope(kBlobTrackerAttributes, "Max Radius", 0, &node.m_maxRadius);
    node.m_needsProcessing = 1;
    node.SetEffectOverride(ShaderResource::GetShaderOf(m_shader));
}

bool FwdVideoBlobTrackerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {{"Shader", 0, {}, {kShaderResourceType}}};
    return AnswerFromTable(request, answers) || FwdBaseVideoProcessingNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
