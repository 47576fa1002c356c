#include "fwdfx/postfx/FwdLightScatteringBeamNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

using R = FXBase::PropertyRequest;
using Beam = Fwd::LightScatteringBeamNode;

const char* const kBeamAttributes = "Attributes";

const std::vector<PropertyAnswer>& BeamAnswers()
{
    static const std::vector<PropertyAnswer> table = {
            {"Shader", 0, {}, {kShaderResourceType}},
            {"Mode", R::WIDGET_DROPDOWN, {{0, "Sphere"}, {1, "Cone"}}, {}},
            {"Colour", R::WIDGET_COLOUR, {}, {}},
            {"Depth Test Enabled", R::WIDGET_CHECKBOX, {}, {}},
            {"Use Geometric Bounds", R::WIDGET_CHECKBOX, {}, {}},
            {"Dither Enabled", R::WIDGET_CHECKBOX, {}, {}},
    };
    return table;
}

} // namespace

FwdLightScatteringBeamNode::FwdLightScatteringBeamNode() : FwdBaseNode("Light Scattering Beam")
{
    BindSceneNode(&m_node);
    AddIntProperty(kBeamAttributes, "Mode", "0", &m_mode);
    AddFloatProperty(kBeamAttributes, "Brightness", "1", &m_brightness);
    AddFloatProperty(kBeamAttributes, "Max Brightness", "10", &m_maxBrightness);
    AddFloatProperty(kBeamAttributes, "Colour", "1,1,1,1", m_colour);
    AddFloatProperty(kBeamAttributes, "Cone Angle", "60", &m_coneAngle);
    AddFloatProperty(kBeamAttributes, "Sort Bias", "0", &m_sortBias);
    AddIntProperty(kBeamAttributes, "Depth Test Enabled", "0", &m_depthTest);
    AddIntProperty(kBeamAttributes, "Use Geometric Bounds", "0", &m_geometricBounds);
    AddIntProperty(kBeamAttributes, "Dither Enabled", "0", &m_dither);
    AddResourceProperty(kBeamAttributes, "Shader", "0", &m_shaderResource);
    SetNodeShape(kGraphCategory);
    SetName("Light Scattering Beam");
}

FwdLightScatteringBeamNode::~FwdLightScatteringBeamNode() { BindSceneNode(nullptr); }

void FwdLightScatteringBeamNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    std::copy(m_colour, m_colour + 4, m_node.m_colour);
}

void FwdLightScatteringBeamNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Beam& node = FXBase::ApplyTargetOf<Beam>(target, m_node);
    BindEnvelope(kBeamAttributes, "Cone Angle", 0, &node.m_coneAngle);
    BindEnvelope(kBeamAttributes, "Brightness", 0, &node.m_brightness);
    BindEnvelope(kBeamAttributes, "Max Brightness", 0, &node.m_maxBrightness);
    BindEnvelope(kBeamAttributes, "Sort Bias", 0, &node.m_sortBias);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    node.m_coneMode = m_mode;
    std::copy(m_colour, m_colour + 4, node.m_colour);
    node.m_depthTest = m_depthTest;
    node.m_geometricBounds = m_geometricBounds;
    node.m_dither = m_dither;
}

bool FwdLightScatteringBeamNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, BeamAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
