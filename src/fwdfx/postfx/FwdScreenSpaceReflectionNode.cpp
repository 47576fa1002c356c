#include "fwdfx/postfx/FwdScreenSpaceReflectionNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kSsrAttributes = "Attributes";

const std::vector<PropertyAnswer>& SsrAnswers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {kShaderResourceType}},
    };
    return answers;
}

} // namespace

FwdScreenSpaceReflectionNode::FwdScreenSpaceReflectionNode() : FwdBaseModifier("Screen Space Reflections")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kSsrAttributes, "Shader", "0", &m_shaderResource);
    AddFloatProperty(kSsrAttributes, "Minimum View Angle", "0", &m_minimumViewAngle);
    AddFloatProperty(kSsrAttributes, "Step Size", "3", &m_stepSize);
    AddFloatProperty(kSsrAttributes, "Envmap Brightness", "1.0", &m_envmapBrightness);
    SetName("Screen Space Reflections");
}

FwdScreenSpaceReflectionNode::~FwdScreenSpaceReflectionNode()
{
    BindSceneNode(nullptr);
}

void FwdScreenSpaceReflectionNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::ScreenSpaceReflectionNode& node = FXBase::ApplyTargetOf<Fwd::ScreenSpaceReflectionNode>(target, m_node);
    BindEnvelope(kSsrAttributes, "Minimum View Angle", 0, &node.m_minimumViewAngle);
    BindEnvelope(kSsrAttributes, "Step Size", 0, &node.m_stepSize);
    BindEnvelope(kSsrAttributes, "Envmap Brightness", 0, &node.m_envmapBrightness);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
}

bool FwdScreenSpaceReflectionNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, SsrAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
