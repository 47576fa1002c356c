#include "fwdfx/fields/FwdFieldRenderAsShadingNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kShadingAttributes = "Attributes";

} // namespace

FwdFieldRenderAsShadingNode::FwdFieldRenderAsShadingNode() : FwdBaseNode("Field Render As Shading")
{
    BindSceneNode(&m_node);
    SetName("Field Render As Shading");
    m_node.SetName("Field Render As Shading");
    AddFloatProperty(kShadingAttributes, "Blend Amount", "1", &m_blendAmount);
    AddFloatProperty(kShadingAttributes, "Brightness", "1", &m_brightness);
    AddFloatProperty(kShadingAttributes, "Visible", "1", &m_visible);
    AddFloatProperty(kShadingAttributes, "Sort Bias", "1", &m_sortBias);
    AddFloatProperty(kShadingAttributes, "Velocity Alpha Scale", "1", &m_velocityAlphaScale);
    AddIntProperty(kShadingAttributes, "Blend Mode", "1", &m_blendMode);
    AddIntProperty(kShadingAttributes, "Use Field Alpha Channel", "0", &m_useFieldAlphas);
    AddIntProperty(kShadingAttributes, "Velocity To Alpha", "0", &m_velocityToAlpha);
    AddResourceProperty(kShadingAttributes, "Shader", "0", &m_shader);
}

FwdFieldRenderAsShadingNode::~FwdFieldRenderAsShadingNode()
{
    BindSceneNode(nullptr);
}

void FwdFieldRenderAsShadingNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldRenderAsShadingNode& node = FXBase::ApplyTargetOf<Fwd::FieldRenderAsShadingNode>(
            target, m_node, Fwd::FieldBaseRenderNode::kTypeId);
    BindEnvelope(kShadingAttributes, "Blend Amount", 0, &node.m_blendAmount);
    BindEnvelope(kShadingAttributes, "Brightness", 0, &node.m_brightness);
    BindEnvelope(kShadingAttributes, "Visible", 0, &node.m_visible);
    BindEnvelope(kShadingAttributes, "Sort Bias", 0, &node.m_sortBias);
    BindEnvelope(kShadingAttributes, "Velocity Alpha Scale", 0, &node.m_velocityAlphaScale);
    node.m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
    node.m_blendMode = m_blendMode;
    node.m_velocityToAlpha = m_velocityToAlpha;
    node.m_useFieldAlphas = m_useFieldAlphas;
}

bool FwdFieldRenderAsShadingNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Blend Mode", Request::WIDGET_DROPDOWN,
         {{0, "Solid"}, {1, "Blend"}, {2, "Additive"}, {3, "Subtractive"}, {4, "Multiply"}, {5, "Max"}, {6, "Min"},
          {7, "Screen"}, {8, "Light"}, {9, "Pre-Mul Blend"}},
         {}},
        {"Velocity To Alpha", Request::WIDGET_CHECKBOX, {}, {}},
        {"Use Field Alpha Channel", Request::WIDGET_CHECKBOX, {}, {}},
        {"Shader", Request::WIDGET_NONE, {}, {kShaderResourceType}},
    };
    return AnswerFromTable(request, answers) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
