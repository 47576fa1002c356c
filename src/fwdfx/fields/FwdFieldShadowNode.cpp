#include "fwdfx/fields/FwdFieldShadowNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/fields/FwdFieldLightingNode.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;
const char* const kShadowAttributes = "Attributes";

} // namespace

FwdFieldShadowNode::FwdFieldShadowNode() : FwdBaseModifier("Field Shadow")
{
    BindSceneNode(&m_node);
    SetName("Field Shadow");
    m_node.SetName("Field Shadow");
    AddFloatProperty(kShadowAttributes, "Blend Amount", "1", &m_blendAmount);
    AddIntProperty(kShadowAttributes, "Blend Mode", "0", &m_blendMode);
    AddFloatProperty(kShadowAttributes, "Shadow Density", "1", &m_shadowDensity);
    AddFloatProperty(kShadowAttributes, "Scatter Amount", "0.2", &m_scatterAmount);
    AddFloatProperty(kShadowAttributes, "Tint Colour", "0.5,0.5,0.5,0", m_tintColour);
    AddIntProperty(kShadowAttributes, "Apply To Solid Objects", "0", &m_applyToSolidObjects);
    AddIntProperty(kShadowAttributes, "Light Direction", "3", &m_lightDirection);
    AddFloatProperty(kShadowAttributes, "Temperature Intensity", "5", &m_temperatureIntensity);
    AddFloatProperty(kShadowAttributes, "Temperature Fade Power", "2", &m_temperatureFadePower);
    AddFloatProperty(kShadowAttributes, "Temperature Emissive Colour", "1,1,1,1", m_temperatureColour);
    AddResourceProperty(kShadowAttributes, "Shader", "0", &m_shader);
}

FwdFieldShadowNode::~FwdFieldShadowNode()
{
    BindSceneNode(nullptr);
}

void FwdFieldShadowNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::FieldShadowNode& node =
            FXBase::ApplyTargetOf<Fwd::FieldShadowNode>(target, m_node, Fwd::FieldAffectorNode::kTypeId);
    BindEnvelope(kShadowAttributes, "Shadow Density", 0, &node.m_shadowDensity);
    BindEnvelope(kShadowAttributes, "Blend Amount", 0, &node.m_blendAmount);
    BindEnvelope(kShadowAttributes, "Scatter Amount", 0, &node.m_scatterAmount);
    BindEnvelope(kShadowAttributes, "Temperature Intensity", 0, &node.m_temperatureIntensity);
    BindEnvelope(kShadowAttributes, "Temperature Fade Power", 0, &node.m_temperatureFadePower);
    node.m_shaderInUse = ShaderResource::GetShaderOf(m_shader);
    node.m_blendMode = m_blendMode;
    std::copy(std::begin(m_tintColour), std::end(m_tintColour), node.m_tintColour);
    std::copy(std::begin(m_temperatureColour), std::end(m_temperatureColour), node.m_temperatureColour);
    node.m_applyToSolidObjects = m_applyToSolidObjects;
    // Out-of-range directions fall back to the nearest one.
    node.m_lightDirection = std::clamp(m_lightDirection, 0, 5);
}

bool FwdFieldShadowNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> answers = {
        {"Blend Mode", Request::WIDGET_DROPDOWN, FieldPostBlendChoices(), {}},
        {"Light Direction", Request::WIDGET_DROPDOWN,
         {{0, "+X"}, {1, "-X"}, {2, "+Y"}, {3, "-Y"}, {4, "+Z"}, {5, "-Z"}},
         {}},
        {"Tint Colour", Request::WIDGET_COLOUR, {}, {}},
        {"Temperature Emissive Colour", Request::WIDGET_COLOUR, {}, {}},
        {"Apply To Solid Objects", Request::WIDGET_CHECKBOX, {}, {}},
        {"Shader", Request::WIDGET_NONE, {}, {kShaderResourceType}},
    };
    return AnswerFromTable(request, answers) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
