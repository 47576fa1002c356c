#include "fwdfx/raytrace/FwdLineRenderNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
const char* const kSmoke = "Smoke Attributes";

const std::vector<PropertyAnswer>& LineRenderAnswers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
            {"Colour", Request::WIDGET_COLOUR, {}, {}},
            {"Blend Mode",
             Request::WIDGET_DROPDOWN,
             {{0, "Solid"}, {1, "Linear"}, {2, "Additive"}, {3, "Subtractive"}},
             {}},
            {"Thick Lines", Request::WIDGET_CHECKBOX, {}, {}},
            {"Smoke Enabled", Request::WIDGET_CHECKBOX, {}, {}},
            {"Reflections", Request::WIDGET_CHECKBOX, {}, {}},
            {"Shader", 0, {}, {kShaderResourceType}},
    };
    return answers;
}

} // namespace

FwdLineRenderNode::FwdLineRenderNode() : FwdBaseNode("Line Renderer")
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Colour", "1,1,1,1", m_colour);
    AddFloatProperty(kAttributes, "Alpha", "1", &m_alpha);
    AddFloatProperty(kAttributes, "Brightness", "1", &m_brightness);
    AddFloatProperty(kAttributes, "Visible", "1", &m_visible);
    AddFloatProperty(kAttributes, "Sort Bias", "1", &m_sortBias);
    AddFloatProperty(kAttributes, "Depth Bias", "0", &m_depthBias);
    AddFloatProperty(kAttributes, "Thickness", "1", &m_thickness);
    AddFloatProperty(kAttributes, "Falloff Power", "1", &m_falloffPower);
    AddIntProperty(kAttributes, "Blend Mode", "1", &m_blendMode);
    AddIntProperty(kAttributes, "Thick Lines", "1", &m_thickLines);
    AddIntProperty(kAttributes, "Reflections", "0", &m_reflections);
    AddFloatProperty(kAttributes, "Reflection Brightness", "0.4", &m_reflectionBrightness);
    AddIntProperty(kSmoke, "Smoke Enabled", "0", &m_smokeEnabled);
    AddFloatProperty(kSmoke, "Smoke Alpha", "1", &m_smokeAlpha);
    AddFloatProperty(kSmoke, "Smoke Scale", "1", &m_smokeScale);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shaderResource);
    SetName("Line Renderer");
}

FwdLineRenderNode::~FwdLineRenderNode() { BindSceneNode(nullptr); }

void FwdLineRenderNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::LineRenderNode& node = FXBase::ApplyTargetOf<Fwd::LineRenderNode>(target, m_node);
    BindEnvelope(kAttributes, "Alpha", 0, &node.m_alpha);
    BindEnvelope(kAttributes, "Brightness", 0, &node.m_brightness);
    BindEnvelope(kAttributes, "Visible", 0, &node.m_visible);
    BindEnvelope(kAttributes, "Sort Bias", 0, &node.m_sortBias);
    BindEnvelope(kAttributes, "Depth Bias", 0, &node.m_depthBias);
    BindEnvelope(kAttributes, "Thickness", 0, &node.m_thickness);
    BindEnvelope(kAttributes, "Falloff Power", 0, &node.m_falloffPower);
    BindEnvelope(kAttributes, "Reflection Brightness", 0, &node.m_reflectionBrightness);
    BindEnvelope(kSmoke, "Smoke Alpha", 0, &node.m_smokeAlpha);
    BindEnvelope(kSmoke, "Smoke Scale", 0, &node.m_smokeScale);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    node.m_blendMode = m_blendMode;
    node.m_thickLines = m_thickLines;
    std::copy(m_colour, m_colour + 4, node.m_lineColour);
    node.m_smokeEnabled = m_smokeEnabled;
    node.m_reflections = m_reflections;
}

bool FwdLineRenderNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, LineRenderAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
