#include "fwdfx/particles/FwdParticleGPUCurlNoiseAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using Affector = Fwd::ParticleGPUCurlNoiseAffectorNode;
const char* const kAttributes = "Attributes";

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> answers = {
        {"Normalise Noise Parameters", FXBase::PropertyRequest::WIDGET_CHECKBOX, {}, {}},
    };
    return answers;
}

} // namespace

FwdParticleGPUCurlNoiseAffectorNode::FwdParticleGPUCurlNoiseAffectorNode() : FwdBaseNode("Curl Noise Affector")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddFloatProperty(kAttributes, "Fluid Simulation Speed", "1", &m_simulationSpeed);
    AddFloatProperty(kAttributes, "Curl Noise Amount", "10.0", &m_amount);
    AddFloatProperty(kAttributes, "Noise Size", "1.0", &m_noiseSize);
    AddIntProperty(kAttributes, "Normalise Noise Parameters", "0", &m_normalise);
    AddFloatProperty(kAttributes, "Radius", "10.0", &m_radius);
    AddFloatProperty(kAttributes, "Randomness", "0", &m_randomness);
    m_settings.AddLifeEffectProperty(*this);
    m_settings.AddShaderProperty(*this);
}

FwdParticleGPUCurlNoiseAffectorNode::~FwdParticleGPUCurlNoiseAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUCurlNoiseAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_settings.CopyLifeEffect(m_node);
}

void FwdParticleGPUCurlNoiseAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Affector& node = FXBase::ApplyTargetOf<Affector>(target, m_node);
    BindEnvelope(kAttributes, "Fluid Simulation Speed", 0, &node.m_simulationSpeed);
    BindEnvelope(kAttributes, "Curl Noise Amount", 0, &node.m_amount);
    BindEnvelope(kAttributes, "Noise Size", 0, &node.m_noiseSize);
    BindEnvelope(kAttributes, "Radius", 0, &node.m_radius);
    BindEnvelope(kAttributes, "Randomness", 0, &node.m_randomness);
    node.m_normaliseNoiseParameters = m_normalise;
    node.m_currentShader = m_settings.GetShader();
}

bool FwdParticleGPUCurlNoiseAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, Answers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
