#include "fwdfx/particles/FwdParticleGPUPointAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kPointAttributes = "Attributes";

} // namespace

FwdParticleGPUPointAffectorNode::FwdParticleGPUPointAffectorNode() : FwdBaseNode("Point Affector")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddFloatProperty(kPointAttributes, "Velocity Scale", "1.0", &m_velocityScale);
    AddFloatProperty(kPointAttributes, "Point Falloff Distance", "0.5", &m_pointFalloffDistance);
    AddFloatProperty(kPointAttributes, "Point Falloff Power", "2", &m_pointFalloffPower);
    AddFloatProperty(kPointAttributes, "Radius", "10.0", &m_radius);
    AddFloatProperty(kPointAttributes, "Randomness", "0", &m_randomness);
    m_settings.AddLifeEffectProperty(*this);
    m_settings.AddShaderProperty(*this);
}

FwdParticleGPUPointAffectorNode::~FwdParticleGPUPointAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUPointAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::ParticleGPUPointAffectorNode& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUPointAffectorNode>(target, m_node);
    BindEnvelope(kPointAttributes, "Velocity Scale", 0, &node.m_velocityAmount);
    BindEnvelope(kPointAttributes, "Radius", 0, &node.m_radius);
    BindEnvelope(kPointAttributes, "Randomness", 0, &node.m_randomness);
    BindEnvelope(kPointAttributes, "Point Falloff Distance", 0, &node.m_pointFalloffDistance);
    BindEnvelope(kPointAttributes, "Point Falloff Power", 0, &node.m_pointFalloffPower);
    m_settings.CopyLifeEffect(node);
    node.m_currentShader = m_settings.GetShader();
}

bool FwdParticleGPUPointAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> none;
    return m_settings.Describe(request, none) || FwdBaseNode::DescribeProperty(request);
}

bool FwdParticleGPUPointAffectorNode::IsSourceAvailable() const
{
    return m_node.HasSource();
}

} // namespace Tessarine::FwdFX
