#include "fwdfx/particles/FwdParticleGPUVelocityAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

using Affector = Fwd::ParticleGPUVelocityAffectorNode;
const char* const kAttributes = "Attributes";

const std::vector<PropertyAnswer>& Answers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Mode", Request::WIDGET_DROPDOWN, {{0, "Directional Velocity"}, {1, "Repel"}, {2, "Attract"}}, {}},
        {"Falloff Shape", Request::WIDGET_DROPDOWN, {{0, "Point"}, {1, "Line"}, {2, "Plane"}}, {}},
    };
    return answers;
}

} // namespace

FwdParticleGPUVelocityAffectorNode::FwdParticleGPUVelocityAffectorNode() : FwdBaseNode("Velocity Affector")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddFloatProperty(kAttributes, "Velocity Amount", "1.0", &m_velocityAmount);
    AddFloatProperty(kAttributes, "Spread Angle", "0", &m_spreadAngle);
    AddFloatProperty(kAttributes, "Radius", "10.0", &m_radius);
    AddFloatProperty(kAttributes, "Inner Radius", "0", &m_innerRadius);
    AddFloatProperty(kAttributes, "Randomness", "0", &m_randomness);
    AddIntProperty(kAttributes, "Mode", "0", &m_mode);
    AddIntProperty(kAttributes, "Falloff Shape", "0", &m_falloffShape);
    m_settings.AddLifeEffectProperty(*this);
    m_settings.AddShaderProperty(*this);
    AddPropertyAlias(kAttributes, "Velocity Amount", "Velocity Scale");
}

FwdParticleGPUVelocityAffectorNode::~FwdParticleGPUVelocityAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUVelocityAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_settings.CopyLifeEffect(m_node);
}

void FwdParticleGPUVelocityAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Affector& node = FXBase::ApplyTargetOf<Affector>(target, m_node);
    BindEnvelope(kAttributes, "Spread Angle", 0, &node.m_spreadAngle);
    BindEnvelope(kAttributes, "Velocity Amount", 0, &node.m_velocityAmount);
    BindEnvelope(kAttributes, "Radius", 0, &node.m_radius);
    BindEnvelope(kAttributes, "Inner Radius", 0, &node.m_innerRadius);
    BindEnvelope(kAttributes, "Randomness", 0, &node.m_randomness);
    node.m_velocityMode = m_mode;
    node.m_falloffShape = m_falloffShape;
    node.m_currentShader = m_settings.GetShader();
}

bool FwdParticleGPUVelocityAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, Answers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
