#include "fwdfx/postfx/FwdOutputGBufferPostProcess.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"

#include <vector>

namespace Tessarine::FwdFX {

namespace {

const std::vector<PropertyAnswer>& OutputGBufferAnswers()
{
    static const std::vector<PropertyAnswer> table = {
        {"Channel",
         FXBase::PropertyRequest::WIDGET_DROPDOWN,
         {{0, "Normal - World Space"},
          {1, "Normal - Camera Space"},
          {2, "Colour"},
          {3, "Specular Colour"},
          {4, "Depth - Camera Space"},
          {11, "Depth - Camera Space (Normalised)"},
          {5, "World Position"},
          {6, "Object Mask"},
          {7, "Object ID"},
          {8, "Material ID"},
          {9, "Object ID (False Colours)"},
          {10, "Material ID (False Colours)"}},
         {}},
    };
    return table;
}

} // namespace

FwdOutputGBufferPostProcess::FwdOutputGBufferPostProcess() : FwdBasePostProcessNode("Output GBuffer", false, false)
{
    BindSceneNode(&m_node);
    AddIntProperty("Attributes", "Channel", "0", &m_channel);
    AddShaderProperty();
}

FwdOutputGBufferPostProcess::~FwdOutputGBufferPostProcess()
{
    BindSceneNode(nullptr);
}

void FwdOutputGBufferPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::OutputGBufferPostProcessNode& node = OwnTarget(target, m_node);
    node.m_channel = m_channel;
    HandOverShader(node);
}

bool FwdOutputGBufferPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, OutputGBufferAnswers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
