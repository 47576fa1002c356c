#include "fwdfx/particles/FwdParticleGPUExplodeAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kExplodeAttributes = "Attributes";

const std::vector<PropertyAnswer>& ExplodeAnswers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Explode Mode", Request::WIDGET_DROPDOWN,
         {{0, "From Emission Position"}, {1, "From Null Position"}, {2, "Eurovision Splines (dont ask)"}}, {}},
        {"Explode Shape", Request::WIDGET_DROPDOWN,
         {{0, "Sphere"}, {1, "Cylinder"}, {2, "Disc"}, {3, "Rippled Sphere"}}, {}},
    };
    return answers;
}

} // namespace

FwdParticleGPUExplodeAffectorNode::FwdParticleGPUExplodeAffectorNode() : FwdBaseNode("Explode Affector")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddFloatProperty(kExplodeAttributes, "Velocity Scale", "1.0", &m_velocityScale);
    AddFloatProperty(kExplodeAttributes, "Spread Angle", "1.0", &m_spreadAngle);
    AddFloatProperty(kExplodeAttributes, "Randomness", "0.0", &m_randomness);
    AddFloatProperty(kExplodeAttributes, "Affected Radius", "10", &m_affectedRadius);
    AddIntProperty(kExplodeAttributes, "Explode Mode", "0", &m_explodeModeValue);
    AddIntProperty(kExplodeAttributes, "Explode Shape", "0", &m_explodeShapeValue);
    AddFloatProperty(kExplodeAttributes, "Affected Particle Amount", "1", &m_affectedParticleAmount);
    m_settings.AddShaderProperty(*this);
}

FwdParticleGPUExplodeAffectorNode::~FwdParticleGPUExplodeAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUExplodeAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::ParticleGPUExplodeAffectorNode& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUExplodeAffectorNode>(target, m_node);
    BindEnvelope(kExplodeAttributes, "Spread Angle", 0, &node.m_spreadAngle);
    BindEnvelope(kExplodeAttributes, "Velocity Scale", 0, &node.m_velocityScale);
    BindEnvelope(kExplodeAttributes, "Randomness", 0, &node.m_randomness);
    BindEnvelope(kExplodeAttributes, "Affected Radius", 0, &node.m_affectedRadius);
    BindEnvelope(kExplodeAttributes, "Affected Particle Amount", 0, &node.m_affectedParticleAmount);
    node.m_explodeMode = m_explodeModeValue;
    node.m_explodeShape = m_explodeShapeValue;
    node.m_currentShader = m_settings.GetShader();
}

bool FwdParticleGPUExplodeAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, ExplodeAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
