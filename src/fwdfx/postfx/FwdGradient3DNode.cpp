#include "fwdfx/postfx/FwdGradient3DNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using N = Fwd::Gradient3DPostProcessNode;

const char* const kAttributes = "Attributes";

const FXBase::PropertyRow<N> kBindings[] = {
        {kAttributes, "Inner Range", "0", &N::m_innerRange},
        {kAttributes, "Outer Range", "10", &N::m_outerRange},
        {kAttributes, "Falloff Power", "1", &N::m_falloffPower},
        {kAttributes, "Blend Amount", "1", &N::m_blendAmount},
};

const std::vector<PropertyAnswer>& Answers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
            {"Shader", 0, {}, {kShaderResourceType}},
            {"Mode", Request::WIDGET_DROPDOWN, {{0, "Linear"}, {1, "Radial"}}, {}},
            {"Apply Mode", Request::WIDGET_DROPDOWN, {{0, "Diffuse Colour"}, {1, "Post-Lighting Colour"}}, {}},
            {"Blend Mode",
             Request::WIDGET_DROPDOWN,
             {{0, "Multiply"}, {1, "Add"}, {2, "Subtract"}, {3, "Max"}, {4, "Min"}},
             {}},
            {"Camera Relative", Request::WIDGET_DROPDOWN, {{0, "No"}, {1, "Yes"}}, {}},
            {"Colour 0", Request::WIDGET_COLOUR, {}, {}},
            {"Colour 1", Request::WIDGET_COLOUR, {}, {}},
    };
    return answers;
}

} // namespace

FwdGradient3DNode::FwdGradient3DNode() : FwdBaseNode("Gradient 3D")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shaderResource);
    AddIntProperty(kAttributes, "Mode", "0", &m_mode);
    AddIntProperty(kAttributes, "Apply Mode", "0", &m_applyMode);
    AddIntProperty(kAttributes, "Blend Mode", "0", &m_blendMode);
    AddIntProperty(kAttributes, "Camera Relative", "0", &m_cameraRelative);
    FXBase::AddPropertyRows(*this, kBindings, m_node);
    AddFloatProperty(kAttributes, "Colour 0", "0,0,0,1", m_colour0);
    AddFloatProperty(kAttributes, "Colour 1", "1,1,1,1", m_colour1);
    SetName("Gradient 3D");
}

FwdGradient3DNode::~FwdGradient3DNode() { BindSceneNode(nullptr); }

void FwdGradient3DNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    std::copy(m_colour0, m_colour0 + 4, m_node.m_colour0);
    std::copy(m_colour1, m_colour1 + 4, m_node.m_colour1);
}

void FwdGradient3DNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::Gradient3DPostProcessNode& node = FXBase::ApplyTargetOf<Fwd::Gradient3DPostProcessNode>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    node.m_cameraRelative = m_cameraRelative != 0;
    node.m_mode = m_mode;
    node.m_applyMode = m_applyMode;
    node.m_blendMode = m_blendMode;
    std::copy(m_colour0, m_colour0 + 4, node.m_colour0);
    std::copy(m_colour1, m_colour1 + 4, node.m_colour1);
}

bool FwdGradient3DNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, Answers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
