#include "fwdfx/particles/FwdParticleGPUSplineAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kSplineAffectorAttributes = "Attributes";

} // namespace

FwdParticleGPUSplineAffectorNode::FwdParticleGPUSplineAffectorNode() : FwdBaseNode("Spline Attractor")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddFloatProperty(kSplineAffectorAttributes, "Velocity Scale", "1.0", &m_velocityScale);
    AddFloatProperty(kSplineAffectorAttributes, "Radius", "10.0", &m_radius);
    AddFloatProperty(kSplineAffectorAttributes, "Randomness", "0.2", &m_randomness);
    AddFloatProperty(kSplineAffectorAttributes, "Spline Rate", "0.1", &m_splineRate);
    AddFloatProperty(kSplineAffectorAttributes, "Spline Time Min", "0", &m_splineTimeMin);
    AddFloatProperty(kSplineAffectorAttributes, "Spline Time Max", "5", &m_splineTimeMax);
    m_settings.AddLifeEffectProperty(*this);
    m_settings.AddShaderProperty(*this);
}

FwdParticleGPUSplineAffectorNode::~FwdParticleGPUSplineAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUSplineAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_settings.CopyLifeEffect(m_node);
}

void FwdParticleGPUSplineAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::ParticleGPUSplineAffectorNode& node =
        FXBase::ApplyTargetOf<Fwd::ParticleGPUSplineAffectorNode>(target, m_node);
    BindEnvelope(kSplineAffectorAttributes, "Velocity Scale", 0, &node.m_velocityAmount);
    BindEnvelope(kSplineAffectorAttributes, "Radius", 0, &node.m_radius);
    BindEnvelope(kSplineAffectorAttributes, "Randomness", 0, &node.m_randomness);
    BindEnvelope(kSplineAffectorAttributes, "Spline Rate", 0, &node.m_splineRate);
    BindEnvelope(kSplineAffectorAttributes, "Spline Time Min", 0, &node.m_splineTimeMin);
    BindEnvelope(kSplineAffectorAttributes, "Spline Time Max", 0, &node.m_splineTimeMax);
    node.m_currentShader = m_settings.GetShader();
}

bool FwdParticleGPUSplineAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    static const std::vector<PropertyAnswer> none;
    return m_settings.Describe(request, none) || FwdBaseNode::DescribeProperty(request);
}

bool FwdParticleGPUSplineAffectorNode::IsSourceAvailable() const
{
    return m_node.HasActiveSpline();
}

} // namespace Tessarine::FwdFX
