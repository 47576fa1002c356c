#include "fwdfx/raytrace/FwdPhotonVisualiserNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

const std::vector<PropertyAnswer>& PhotonVisualiserAnswers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
            {"Shader", 0, {}, {kShaderResourceType}},
            {"Continuous Raycasting", Request::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

} // namespace

FwdPhotonVisualiserNode::FwdPhotonVisualiserNode() : FwdBaseModifier("Photon Visualiser")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shaderResource);
    AddFloatProperty(kAttributes, "Emission Active", "1", &m_emissionActive);
    AddFloatProperty(kAttributes, "Emission Rate", "100", &m_emissionRate);
    AddFloatProperty(kAttributes, "Roughness Scale", "1", &m_roughnessScale);
    AddFloatProperty(kAttributes, "Grow Rate", "1", &m_growRate);
    AddFloatProperty(kAttributes, "Fade Start Time", "10", &m_fadeStartTime);
    AddFloatProperty(kAttributes, "Fade Duration", "1", &m_fadeDuration);
    AddFloatProperty(kAttributes, "Pre-Roll Time", "0", &m_preRollTime);
    AddIntProperty(kAttributes, "Max Num Photons", "1000", &m_maxPhotons);
    AddIntProperty(kAttributes, "Max Num Bounces", "4", &m_maxNumBounces);
    AddIntProperty(kAttributes, "Num Paths Per Ray", "10", &m_numPathsPerRay);
    AddIntProperty(kAttributes, "Continuous Raycasting", "0", &m_continuousRaycasting);
    SetName("Photon Visualiser");
}

FwdPhotonVisualiserNode::~FwdPhotonVisualiserNode() { BindSceneNode(nullptr); }

uint32_t FwdPhotonVisualiserNode::ClampCount(int32_t value, uint32_t low, uint32_t high)
{
    return std::clamp(uint32_t(value), low, high);
}

void FwdPhotonVisualiserNode::OnEvent(FXBase::Event& event)
{
    const int32_t type = event.GetType();
    if (type == FXBase::EVENT_OUTOFRANGE || type == FXBase::EVENT_RESETSTATE) {
        Fwd::PhotonVisualiserNode& node = FXBase::ApplyTargetOf<Fwd::PhotonVisualiserNode>(GetSceneNode(), m_node);
        node.ReleaseFrameResources();
    }
    FwdBaseModifier::OnEvent(event);
}

void FwdPhotonVisualiserNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::PhotonVisualiserNode& node = FXBase::ApplyTargetOf<Fwd::PhotonVisualiserNode>(target, m_node);
    node.SetShader(ShaderResource::GetShaderOf(m_shaderResource));
    node.m_maxPhotons = ClampCount(m_maxPhotons, 1, 65536);
    node.m_maxNumBounces = ClampCount(m_maxNumBounces, 1, 512);
    node.m_numPathsPerRay = ClampCount(m_numPathsPerRay, 1, 512);
    node.m_continuousRaycasting = uint32_t(m_continuousRaycasting);
    BindEnvelope(kAttributes, "Emission Active", 0, &node.m_emissionActive);
    BindEnvelope(kAttributes, "Emission Rate", 0, &node.m_emissionRate);
    BindEnvelope(kAttributes, "Roughness Scale", 0, &node.m_roughnessScale);
    BindEnvelope(kAttributes, "Grow Rate", 0, &node.m_growRate);
    BindEnvelope(kAttributes, "Fade Start Time", 0, &node.m_fadeStartTime);
    BindEnvelope(kAttributes, "Fade Duration", 0, &node.m_fadeDuration);
    BindEnvelope(kAttributes, "Pre-Roll Time", 0, &node.m_preRollTime);
}

bool FwdPhotonVisualiserNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, PhotonVisualiserAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
