#include "fwdfx/particles/FwdParticleGPUShockwaveAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
const char* const kShockwaveAttributes = "Attributes";
} // namespace

FwdParticleGPUShockwaveAffectorNode::FwdParticleGPUShockwaveAffectorNode() : FwdBaseNode("Shockwave Affector")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddFloatProperty(kShockwaveAttributes, "Simulation Speed", "1", &m_simulationSpeed);
    AddFloatProperty(kShockwaveAttributes, "Wave Size", "1.0", &m_waveSize);
    AddFloatProperty(kShockwaveAttributes, "Wave Delay", "2.0", &m_waveDelay);
    AddFloatProperty(kShockwaveAttributes, "Travel Speed", "1.0", &m_travelSpeed);
    AddFloatProperty(kShockwaveAttributes, "Wave Offset", "1.0", &m_waveOffset);
    AddFloatProperty(kShockwaveAttributes, "Radius", "10.0", &m_radius);
    m_settings.AddLifeEffectProperty(*this);
    m_settings.AddShaderProperty(*this);
}

FwdParticleGPUShockwaveAffectorNode::~FwdParticleGPUShockwaveAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUShockwaveAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_settings.CopyLifeEffect(m_node);
}

void FwdParticleGPUShockwaveAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUShockwaveAffectorNode>(target, m_node);
    BindEnvelope(kShockwaveAttributes, "Simulation Speed", 0, &node.m_simulationSpeed);
    BindEnvelope(kShockwaveAttributes, "Wave Size", 0, &node.m_waveSize);
    BindEnvelope(kShockwaveAttributes, "Wave Delay", 0, &node.m_waveDelay);
    BindEnvelope(kShockwaveAttributes, "Travel Speed", 0, &node.m_travelSpeed);
    BindEnvelope(kShockwaveAttributes, "Wave Offset", 0, &node.m_waveOffset);
    BindEnvelope(kShockwaveAttributes, "Radius", 0, &node.m_radius);
    node.m_activeShader = m_settings.GetShader();
}

bool FwdParticleGPUShockwaveAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, {}) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
