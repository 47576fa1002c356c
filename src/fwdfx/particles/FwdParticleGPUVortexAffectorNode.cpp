#include "fwdfx/particles/FwdParticleGPUVortexAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {
const char* const kVortexAttributes = "Attributes";
const char* const kOutwardBlend = "Outward Velocity Amount / Blend";
} // namespace

FwdParticleGPUVortexAffectorNode::FwdParticleGPUVortexAffectorNode() : FwdBaseNode("Vortex Affector")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddFloatProperty(kVortexAttributes, "Velocity Scale", "1.0", &m_velocityScale);
    AddFloatProperty(kVortexAttributes, "Spread Angle", "0", &m_spreadAngle);
    AddFloatProperty(kVortexAttributes, "Vortex Angle Scale", "1", &m_vortexAngleScale);
    AddFloatProperty(kVortexAttributes, kOutwardBlend, "1", &m_outwardBlend);
    AddFloatProperty(kVortexAttributes, "Radius", "10.0", &m_radius);
    AddFloatProperty(kVortexAttributes, "Randomness", "0", &m_randomness);
    m_settings.AddLifeEffectProperty(*this);
    m_settings.AddShaderProperty(*this);
}

FwdParticleGPUVortexAffectorNode::~FwdParticleGPUVortexAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUVortexAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_settings.CopyLifeEffect(m_node);
}

void FwdParticleGPUVortexAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUVortexAffectorNode>(target, m_node);
    BindEnvelope(kVortexAttributes, "Spread Angle", 0, &node.m_spreadAngle);
    BindEnvelope(kVortexAttributes, "Velocity Scale", 0, &node.m_velocityAmount);
    BindEnvelope(kVortexAttributes, "Vortex Angle Scale", 0, &node.m_vortexAngleScale);
    BindEnvelope(kVortexAttributes, "Radius", 0, &node.m_radius);
    BindEnvelope(kVortexAttributes, "Randomness", 0, &node.m_randomness);
    BindEnvelope(kVortexAttributes, kOutwardBlend, 0, &node.m_outwardVelocityBlend);
    node.m_currentShader = m_settings.GetShader();
}

bool FwdParticleGPUVortexAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, {}) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
