#include "fwdfx/fields/FwdFieldImageStepAffectorNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kImageStepAttributes = "Attributes";
constexpr int32_t kImageStepColour = 0x7733AA;

} // namespace

void FwdFieldImageStepSettings::AddProperties(FwdBaseNode& node)
{
    node.SetColour(kImageStepColour);
    node.AddFloatProperty(kImageStepAttributes, "Amount", "1", &m_amount);
    node.AddIntProperty(kImageStepAttributes, "Iterations", "4", &m_iterations);
    node.AddResourceProperty(kImageStepAttributes, "Shader", "0", &m_shader);
}

void FwdFieldImageStepSettings::Apply(FwdBaseNode& node, Fwd::FieldImageStepAffectorNode& affector) const
{
    node.BindEnvelope(kImageStepAttributes, "Amount", 0, &affector.m_amount);
    affector.m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
    affector.m_iterations = m_iterations;
}

bool FwdFieldImageStepSettings::Describe(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> kAnswers = {
            {"Shader", 0, {}, {kShaderResourceType}},
    };
    return AnswerFromTable(request, kAnswers);
}

FwdFieldReactionDiffusionAffectorNode::FwdFieldReactionDiffusionAffectorNode() : FwdBaseNode("Reaction-Diffusion")
{
    BindSceneNode(&m_node);
    SetName("Reaction-Diffusion");
    m_node.SetName("Reaction-Diffusion");
    m_settings.AddProperties(*this);
}

FwdFieldReactionDiffusionAffectorNode::~FwdFieldReactionDiffusionAffectorNode() { BindSceneNode(nullptr); }

void FwdFieldReactionDiffusionAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    m_settings.Apply(*this, FXBase::ApplyTargetOf<Fwd::FieldReactionDiffusionAffectorNode>(
                                    target, m_node, Fwd::FieldAffectorNode::kTypeId));
}

bool FwdFieldReactionDiffusionAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return FwdFieldImageStepSettings::Describe(request) || FwdBaseNode::DescribeProperty(request);
}

FwdFieldDerivativeFeedbackAffectorNode::FwdFieldDerivativeFeedbackAffectorNode() : FwdBaseNode("Derivative Feedback")
{
    BindSceneNode(&m_node);
    SetName("Derivative Feedback");
    m_node.SetName("Derivative Feedback");
    m_settings.AddProperties(*this);
}

FwdFieldDerivativeFeedbackAffectorNode::~FwdFieldDerivativeFeedbackAffectorNode() { BindSceneNode(nullptr); }

void FwdFieldDerivativeFeedbackAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    m_settings.Apply(*this, FXBase::ApplyTargetOf<Fwd::FieldDerivativeFeedbackAffectorNode>(
                                    target, m_node, Fwd::FieldAffectorNode::kTypeId));
}

bool FwdFieldDerivativeFeedbackAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return FwdFieldImageStepSettings::Describe(request) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
