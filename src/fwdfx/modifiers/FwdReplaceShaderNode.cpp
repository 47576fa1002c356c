#include "fwdfx/modifiers/FwdReplaceShaderNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/UberShaderResource.h"

namespace Tessarine::FwdFX {

FwdReplaceShaderNode::FwdReplaceShaderNode() : FwdBaseModifier("Replace Shader")
{
    BindSceneNode(&m_node);
    AddResourceProperty("Attributes", "Shader", "0", &m_shader);
    SetName("Replace Shader");
}

FwdReplaceShaderNode::~FwdReplaceShaderNode()
{
    BindSceneNode(nullptr);
}

void FwdReplaceShaderNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    auto* resource = dynamic_cast<FXBase::UberShaderResource*>(m_shader);
    m_node.m_shader = resource ? static_cast<void*>(resource->GetShader()) : nullptr;
}

bool FwdReplaceShaderNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {FXBase::UberShaderResource::kTypeId}},
    };
    return AnswerFromTable(request, answers) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
