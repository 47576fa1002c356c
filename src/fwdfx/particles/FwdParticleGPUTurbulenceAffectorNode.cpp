#include "fwdfx/particles/FwdParticleGPUTurbulenceAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kTurbulenceAttributes = "Attributes";

} // namespace

const std::vector<PropertyAnswer>& FwdParticleGPUTurbulenceAffectorNode::OwnAnswers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Mode",
         Request::WIDGET_DROPDOWN,
         {{0, "Directional Velocity"}, {1, "Repel"}, {2, "Attract"}, {3, "Turbulent"}},
         {}},
        {"Falloff Shape", Request::WIDGET_DROPDOWN, {{0, "Point"}, {1, "Line"}, {2, "Plane"}}, {}},
    };
    return answers;
}

FwdParticleGPUTurbulenceAffectorNode::FwdParticleGPUTurbulenceAffectorNode() : FwdBaseNode("Turbulence Affector")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddFloatProperty(kTurbulenceAttributes, "Velocity Amount", "1.0", &m_velocityAmount);
    AddFloatProperty(kTurbulenceAttributes, "Spread Angle", "0", &m_spreadAngle);
    AddFloatProperty(kTurbulenceAttributes, "Radius", "10.0", &m_radius);
    AddFloatProperty(kTurbulenceAttributes, "Inner Radius", "0", &m_innerRadius);
    AddFloatProperty(kTurbulenceAttributes, "Randomness", "0", &m_randomness);
    AddFloatProperty(kTurbulenceAttributes, "Noise Scale", "1", &m_noiseScale);
    AddFloatProperty(kTurbulenceAttributes, "Noise Threshold", "0", &m_noiseThreshold);
    AddIntProperty(kTurbulenceAttributes, "Mode", "3", &m_mode);
    AddIntProperty(kTurbulenceAttributes, "Falloff Shape", "0", &m_falloffShape);
    m_settings.AddLifeEffectProperty(*this);
    m_settings.AddShaderProperty(*this);
    AddPropertyAlias(kTurbulenceAttributes, "Velocity Amount", "Velocity Scale");
}

FwdParticleGPUTurbulenceAffectorNode::~FwdParticleGPUTurbulenceAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUTurbulenceAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_settings.CopyLifeEffect(m_node);
}

void FwdParticleGPUTurbulenceAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUTurbulenceAffectorNode>(target, m_node);
    BindEnvelope(kTurbulenceAttributes, "Spread Angle", 0, &node.m_spreadAngle);
    BindEnvelope(kTurbulenceAttributes, "Velocity Amount", 0, &node.m_velocityAmount);
    BindEnvelope(kTurbulenceAttributes, "Radius", 0, &node.m_radius);
    BindEnvelope(kTurbulenceAttributes, "Inner Radius", 0, &node.m_innerRadius);
    BindEnvelope(kTurbulenceAttributes, "Randomness", 0, &node.m_randomness);
    BindEnvelope(kTurbulenceAttributes, "Noise Scale", 0, &node.m_noiseScale);
    BindEnvelope(kTurbulenceAttributes, "Noise Threshold", 0, &node.m_noiseThreshold);
    node.m_velocityMode = m_mode;
    node.m_falloffShape = m_falloffShape;
    node.m_currentShader = m_settings.GetShader();
}

bool FwdParticleGPUTurbulenceAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, OwnAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
