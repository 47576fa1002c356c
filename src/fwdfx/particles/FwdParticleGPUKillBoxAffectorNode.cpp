#include "fwdfx/particles/FwdParticleGPUKillBoxAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kKillBoxAttributes = "Attributes";

const std::vector<PropertyAnswer>& KillBoxAnswers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Kill Mode", Request::WIDGET_DROPDOWN, {{0, "Inside"}, {1, "Outside"}}, {}},
        {"Kill Operation", Request::WIDGET_DROPDOWN, {{0, "Kill"}, {1, "Decay"}}, {}},
    };
    return answers;
}

} // namespace

FwdParticleGPUKillBoxAffectorNode::FwdParticleGPUKillBoxAffectorNode() : FwdBaseNode("Kill Box Affector")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddIntProperty(kKillBoxAttributes, "Kill Mode", "0", &m_killMode);
    AddIntProperty(kKillBoxAttributes, "Kill Operation", "0", &m_killOperation);
    AddFloatProperty(kKillBoxAttributes, "Particle Kill Amount", "1", &m_killAmount);
    m_settings.AddShaderProperty(*this);
}

FwdParticleGPUKillBoxAffectorNode::~FwdParticleGPUKillBoxAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUKillBoxAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUKillBoxAffectorNode>(target, m_node);
    node.m_killMode = uint32_t(m_killMode);
    node.m_killOperation = uint32_t(m_killOperation);
    node.m_activeShader = m_settings.GetShader();
    BindEnvelope(kKillBoxAttributes, "Particle Kill Amount", 0, &node.m_particleKillAmount);
}

bool FwdParticleGPUKillBoxAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, KillBoxAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
