#include "fwdfx/postfx/FwdGradient2DNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
const char* const kDistortion = "Distortion";

const std::vector<PropertyAnswer>& Answers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
            {"Shader", 0, {}, {kShaderResourceType}},
            {"Mode", Request::WIDGET_DROPDOWN, {{0, "Linear"}, {1, "Radial"}}, {}},
            {"Apply Mode",
             Request::WIDGET_DROPDOWN,
             {{0, "Background"}, {1, "3D Quad"}, {2, "Object Shading"}, {3, "None"}},
             {}},
            {"Visible", Request::WIDGET_CHECKBOX, {{0, "No"}, {1, "Yes"}}, {}},
            {"Transition Mode", Request::WIDGET_DROPDOWN, {{0, "Timeline - Switch"}, {1, "Timed Fade"}}, {}},
            {"Colour 0", Request::WIDGET_COLOUR, {}, {}},
            {"Colour 1", Request::WIDGET_COLOUR, {}, {}},
    };
    return answers;
}

} // namespace

FwdGradient2DNode::FwdGradient2DNode() : FwdBaseNode("Gradient 2D")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shaderResource);
    AddIntProperty(kAttributes, "Mode", "0", &m_mode);
    AddIntProperty(kAttributes, "Apply Mode", "0", &m_applyMode);
    AddIntProperty(kAttributes, "Visible", "1", &m_visible);
    AddIntProperty(kAttributes, "Transition Mode", "0", &m_transitionMode);
    AddFloatProperty(kAttributes, "Transition Time", "10", &m_transitionTime);
    AddFloatProperty(kAttributes, "Transition Blend Duration", "2", &m_transitionBlendDuration);
    AddFloatProperty(kAttributes, "Alpha", "1", &m_alpha);
    AddFloatProperty(kAttributes, "Inner Range", "0", &m_innerRange);
    AddFloatProperty(kAttributes, "Outer Range", "1", &m_outerRange);
    AddFloatProperty(kAttributes, "Falloff Power", "1", &m_falloffPower);
    AddFloatProperty(kAttributes, "Colour 0", "0,0,0,1", m_colour0);
    AddFloatProperty(kAttributes, "Colour 1", "1,1,1,1", m_colour1);
    AddFloatProperty(kDistortion, "Distortion Amount", "0", &m_distortionAmount);
    AddFloatProperty(kDistortion, "Distortion Scale", "5", &m_distortionScale);
    SetName("Gradient 2D");
}

FwdGradient2DNode::~FwdGradient2DNode() { BindSceneNode(nullptr); }

void FwdGradient2DNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    std::copy(m_colour0, m_colour0 + 4, m_node.m_colour0);
    std::copy(m_colour1, m_colour1 + 4, m_node.m_colour1);
}

void FwdGradient2DNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::Gradient2DNode& node = FXBase::ApplyTargetOf<Fwd::Gradient2DNode>(target, m_node);
    BindEnvelope(kAttributes, "Inner Range", 0, &node.m_innerRange);
    BindEnvelope(kAttributes, "Outer Range", 0, &node.m_outerRange);
    BindEnvelope(kAttributes, "Falloff Power", 0, &node.m_falloffPower);
    BindEnvelope(kAttributes, "Alpha", 0, &node.m_alpha);
    BindEnvelope(kAttributes, "Transition Time", 0, &node.m_transitionTime);
    BindEnvelope(kAttributes, "Transition Blend Duration", 0, &node.m_transitionBlendDuration);
    BindEnvelope(kDistortion, "Distortion Amount", 0, &node.m_distortionAmount);
    BindEnvelope(kDistortion, "Distortion Scale", 0, &node.m_distortionScale);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    node.m_mode = m_mode;
    node.m_visible = m_visible != 0;
    node.m_applyMode = m_applyMode;
    node.m_transitionMode = m_transitionMode;
    std::copy(m_colour0, m_colour0 + 4, node.m_colour0);
    std::copy(m_colour1, m_colour1 + 4, node.m_colour1);
}

bool FwdGradient2DNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, Answers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
