#include "fwdfx/video/FwdVideoBackgroundSubtractNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kBackgroundSubtractAttributes = "Attributes";

} // namespace

FwdVideoBackgroundSubtractNode::FwdVideoBackgroundSubtractNode() : FwdVideoFilterNode("Video Background Subtract")
{
    AddFloatProperty(kBackgroundSubtractAttributes, "Difference Tolerance", "0.05", &m_differenceTolerance);
    AddFloatProperty(kBackgroundSubtractAttributes, "History Update Rate", "0.01", &m_historyUpdateRate);
    AddIntProperty(kBackgroundSubtractAttributes, "Visualise History Buffer", "0", &m_visualise);
    AddResourceProperty(kBackgroundSubtractAttributes, "Shader", "0", &m_shader);
}

void FwdVideoBackgroundSubtractNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    Fwd::VideoBackgroundSubtractNode& node = ApplyTarget(target);
    BindEnvelope(kBackgroundSubtractAttributes, "Difference Tolerance", 0, &node.m_differenceTolerance);
    BindEnvelope(kBackgroundSubtractAttributes, "History Update Rate", 0, &node.m_historyUpdateRate);
    node.m_visualise = m_visualise;
    node.SetEffectOverride(ShaderResource::GetShaderOf(m_shader));
    node.m_needsProcessing = 1;
}

bool FwdVideoBackgroundSubtractNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
            {"Visualise History Buffer", FXBase::PropertyRequest::WIDGET_CHECKBOX, {}, {}},
            {"Shader", 0, {}, {kShaderResourceType}},
    };
    return AnswerFromTable(request, answers) || FwdBaseVideoProcessingNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
