#include "fwdfx/postfx/FwdCompressionPostProcess.h"

#include "fwd/postfx/BasePostProcessNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

FwdCompressionPostProcess::FwdCompressionPostProcess(const char* displayName)
    : FwdBaseModifier(displayName), m_typeName(displayName)
{
    SetNodeShape(FwdBasePostProcessNode::kGraphCategory);
    AddResourceProperty("Attributes", "Shader", "0", &m_shaderResource);
    AddFloatProperty("Attributes", "Active", "1", &m_activeValue);
    SetName(displayName);
}

FwdCompressionPostProcess::~FwdCompressionPostProcess() = default;

void FwdCompressionPostProcess::Attach(Fwd::BasePostProcessNode& node)
{
    m_node = &node;
    BindSceneNode(&node);
}

void FwdCompressionPostProcess::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    // Only what every post-process node has is written, so any such node
    // may receive it.
    if (!m_node) return;
    Fwd::BasePostProcessNode& node = FXBase::ApplyTargetOf<Fwd::BasePostProcessNode>(target, *m_node);
    BindEnvelope("Attributes", "Active", 0, &node.m_active);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
}

bool FwdCompressionPostProcess::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> kAnswers = {{"Shader", 0, {}, {kShaderResourceType}}};
    return AnswerFromTable(request, kAnswers) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
