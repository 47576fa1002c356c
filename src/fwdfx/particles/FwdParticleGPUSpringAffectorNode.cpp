#include "fwdfx/particles/FwdParticleGPUSpringAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kSpringAttributes = "Attributes";

const std::vector<PropertyAnswer>& SpringAnswers()
{
    static const std::vector<PropertyAnswer> answers;
    return answers;
}

} // namespace

FwdParticleGPUSpringAffectorNode::FwdParticleGPUSpringAffectorNode() : FwdBaseNode("Spring Affector")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    m_settings.AddShaderProperty(*this);
    AddFloatProperty(kSpringAttributes, "Spring Length", "0", &m_springLength);
    AddFloatProperty(kSpringAttributes, "Spring Strength", "1", &m_springStrength);
    AddFloatProperty(kSpringAttributes, "Spring Dampening", "0", &m_springDampening);
}

FwdParticleGPUSpringAffectorNode::~FwdParticleGPUSpringAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUSpringAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::ParticleGPUSpringAffectorNode& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUSpringAffectorNode>(target, m_node);
    BindEnvelope(kSpringAttributes, "Spring Length", 0, &node.m_springLength);
    BindEnvelope(kSpringAttributes, "Spring Strength", 0, &node.m_springStrength);
    BindEnvelope(kSpringAttributes, "Spring Dampening", 0, &node.m_springDampening);
    node.m_currentShader = m_settings.GetShader();
}

bool FwdParticleGPUSpringAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, SpringAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
