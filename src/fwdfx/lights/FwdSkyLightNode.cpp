#include "fwdfx/lights/FwdSkyLightNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Omnidirectional", FXBase::PropertyRequest::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

} // namespace

FwdSkyLightNode::FwdSkyLightNode() : FwdBaseNode("Sky Light")
{
    BindSceneNode(&m_node);
    SetName("Sky Light");
    SetColour(0xAAEEEE);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
    AddIntProperty(kAttributes, "Omnidirectional", "0", &m_omnidirectional);
    AddFloatProperty(kAttributes, "Brightness", "1", &m_brightness);
    AddFloatProperty(kAttributes, "Sky Dome Radius", "25", &m_skyDomeRadius);
    AddFloatProperty(kAttributes, "Dome Vertical Weight", "1", &m_domeVerticalWeight);
    AddIntProperty(kAttributes, "Num Sample Directions", "256", &m_numSampleDirections);
    AddIntProperty(kAttributes, "Shadow Map Size", "512", &m_shadowMapSize);
    AddIntProperty(kAttributes, "Num Sample Direction Renders Per Frame", "256", &m_rendersPerFrame);
}

FwdSkyLightNode::~FwdSkyLightNode()
{
    BindSceneNode(nullptr);
}

void FwdSkyLightNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::SkyLightNode& node = FXBase::ApplyTargetOf<Fwd::SkyLightNode>(target, m_node);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    node.SetNumDirections(uint32_t(std::clamp(m_numSampleDirections, 16, 1024)));
    node.m_shadowMapSize = uint32_t(std::clamp(m_shadowMapSize, 128, 1024));
    node.m_rendersPerFrame = uint32_t(std::max(m_rendersPerFrame, 0));
    node.m_omnidirectional = m_omnidirectional;
    BindEnvelope(kAttributes, "Brightness", 0, &node.m_brightness);
    BindEnvelope(kAttributes, "Sky Dome Radius", 0, &node.m_skyDomeRadius);
    BindEnvelope(kAttributes, "Dome Vertical Weight", 0, &node.m_domeVerticalWeight);
}

void FwdSkyLightNode::OnEvent(FXBase::Event& event)
{
    // Leaving the time bar or a reset starts the shadow maps over.
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE || event.GetType() == FXBase::EVENT_RESETSTATE)
        m_node.ReleaseFrameResources();
    FwdBaseNode::OnEvent(event);
}

bool FwdSkyLightNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, Answers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
