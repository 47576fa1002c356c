#include "fwdfx/postfx/FwdAmbientOcclusionNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

const std::vector<PropertyAnswer>& SsaoAnswers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Apply Mode", R::WIDGET_DROPDOWN, {{0, "Lighting and Ambient"}, {1, "Ambient Only"}, {2, "Lighting Only"}}, {}},
    };
    return answers;
}

const std::vector<PropertyAnswer>& HdaoAnswers()
{
    static const std::vector<PropertyAnswer> answers = {{"Shader", 0, {}, {kShaderResourceType}}};
    return answers;
}

} // namespace

FwdScreenSpaceAmbientOcclusionNode::FwdScreenSpaceAmbientOcclusionNode()
    : FwdBaseModifier("Screen Space Ambient Occlusion")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shaderResource);
    AddFloatProperty(kAttributes, "Blur Size", "0.2", &m_blurSize);
    AddFloatProperty(kAttributes, "Max Ray Distance", "10", &m_maxRayDistance);
    AddFloatProperty(kAttributes, "Z Bias", "0.05", &m_zBias);
    AddFloatProperty(kAttributes, "Blend Amount", "1.0", &m_blendAmount);
    AddIntProperty(kAttributes, "Apply Mode", "0", &m_applyMode);
    SetName("Screen Space Ambient Occlusion");
}

FwdScreenSpaceAmbientOcclusionNode::~FwdScreenSpaceAmbientOcclusionNode() { BindSceneNode(nullptr); }

void FwdScreenSpaceAmbientOcclusionNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::ScreenSpaceAmbientOcclusionNode& node =
        FXBase::ApplyTargetOf<Fwd::ScreenSpaceAmbientOcclusionNode>(target, m_node);
    BindEnvelope(kAttributes, "Blur Size", 0, &node.m_blurSize);
    BindEnvelope(kAttributes, "Z Bias", 0, &node.m_zBias);
    BindEnvelope(kAttributes, "Max Ray Distance", 0, &node.m_maxRayDistance);
    BindEnvelope(kAttributes, "Blend Amount", 0, &node.m_occlusionBlend);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    node.m_applyMode = m_applyMode;
}

bool FwdScreenSpaceAmbientOcclusionNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, SsaoAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

FwdHDAOPostProcessNode::FwdHDAOPostProcessNode() : FwdBaseModifier("HD Ambient Occlusion")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shaderResource);
    AddFloatProperty(kAttributes, "Intensity", "1.0", &m_intensity);
    AddFloatProperty(kAttributes, "Normal Scale", "1.0", &m_normalScale);
    AddFloatProperty(kAttributes, "Reject Radius", "5.0", &m_rejectRadius);
    AddFloatProperty(kAttributes, "Accept Radius", "0.0", &m_acceptRadius);
    AddFloatProperty(kAttributes, "Accept Angle", "10.0", &m_acceptAngle);
    SetName("HD Ambient Occlusion");
}

FwdHDAOPostProcessNode::~FwdHDAOPostProcessNode() { BindSceneNode(nullptr); }

void FwdHDAOPostProcessNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::HDAONode& node = FXBase::ApplyTargetOf<Fwd::HDAONode>(target, m_node);
    BindEnvelope(kAttributes, "Intensity", 0, &node.m_intensity);
    BindEnvelope(kAttributes, "Normal Scale", 0, &node.m_normalScale);
    BindEnvelope(kAttributes, "Reject Radius", 0, &node.m_rejectRadius);
    BindEnvelope(kAttributes, "Accept Radius", 0, &node.m_acceptRadius);
    BindEnvelope(kAttributes, "Accept Angle", 0, &node.m_acceptAngle);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
}

bool FwdHDAOPostProcessNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, HdaoAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
