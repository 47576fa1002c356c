#include "fwdfx/fields/FwdFieldLightingNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kLightingAttributes = "Attributes";

} // namespace

// The mixing modes of the field lighting post affectors.
const std::vector<PropertyChoice>& FieldPostBlendChoices()
{
    static const std::vector<PropertyChoice> choices = {
        {0, "Replace"}, {1, "Linear Blend"}, {2, "Additive"}, {3, "Subtractive"}, {4, "Multiply"}};
    return choices;
}

FwdFieldLightingNode::FwdFieldLightingNode() : FwdBaseModifier("Field Lighting")
{
    BindSceneNode(&m_node);
    SetName("Field Lighting");
    m_node.SetName("Field Lighting");
    AddFloatProperty(kLightingAttributes, "Blend Amount", "1", &m_blendAmount);
    AddIntProperty(kLightingAttributes, "Blend Mode", "0", &m_blendMode);
    AddFloatProperty(kLightingAttributes, "Shadow Density", "1", &m_shadowDensity);
    AddResourceProperty(kLightingAttributes, "Shader", "0", &m_shader);
}

FwdFieldLightingNode::~FwdFieldLightingNode()
{
    BindSceneNode(nullptr);
}

void FwdFieldLightingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::FieldLightingNode& node =
            FXBase::ApplyTargetOf<Fwd::FieldLightingNode>(target, m_node, Fwd::FieldAffectorNode::kTypeId);
    BindEnvelope(kLightingAttributes, "Shadow Density", 0, &node.m_shadowDensity);
    BindEnvelope(kLightingAttributes, "Blend Amount", 0, &node.m_blendAmount);
    node.m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
    node.m_blendMode = m_blendMode;
}

bool FwdFieldLightingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Blend Mode", Request::WIDGET_DROPDOWN, FieldPostBlendChoices(), {}},
        {"Shader", Request::WIDGET_NONE, {}, {kShaderResourceType}},
    };
    return AnswerFromTable(request, answers) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
