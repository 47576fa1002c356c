#include "fwdfx/postfx/FwdImageBlitPostProcess.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

namespace {

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> table = {
            {"Use Image Alpha", FXBase::PropertyRequest::WIDGET_CHECKBOX, {}, {}},
    };
    return table;
}

} // namespace

FwdImageBlitPostProcess::FwdImageBlitPostProcess() : FwdBasePostProcessNode("ImageBlit", true, true)
{
    BindSceneNode(&m_node);
    AddIntProperty("Attributes", "Use Image Alpha", "0", &m_useImageAlpha);
    AddShaderProperty();
}

FwdImageBlitPostProcess::~FwdImageBlitPostProcess() { BindSceneNode(nullptr); }

void FwdImageBlitPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::ImageBlitPostProcess& node = OwnTarget(target, m_node);
    node.m_useAlpha = m_useImageAlpha;
    HandOverShader(node);
}

bool FwdImageBlitPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, Answers()) || FwdBasePostProcessNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
