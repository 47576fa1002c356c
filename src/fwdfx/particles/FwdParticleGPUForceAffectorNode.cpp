#include "fwdfx/particles/FwdParticleGPUForceAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kForceAttributes = "Attributes";

const std::vector<PropertyAnswer>& ForceAnswers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Mode", Request::WIDGET_DROPDOWN, {{0, "Directional Force"}, {1, "Repel"}, {2, "Attract"}}, {}},
    };
    return answers;
}

} // namespace

FwdParticleGPUForceAffectorNode::FwdParticleGPUForceAffectorNode() : FwdBaseNode("Force Affector")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddFloatProperty(kForceAttributes, "Amount", "1.0", &m_amount);
    AddFloatProperty(kForceAttributes, "Radius", "10.0", &m_radius);
    AddFloatProperty(kForceAttributes, "Randomness", "0.0", &m_randomness);
    m_settings.AddLifeEffectProperty(*this);
    AddIntProperty(kForceAttributes, "Mode", "0", &m_mode);
    m_settings.AddShaderProperty(*this);
}

FwdParticleGPUForceAffectorNode::~FwdParticleGPUForceAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUForceAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_settings.CopyLifeEffect(m_node);
}

void FwdParticleGPUForceAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::ParticleGPUForceAffectorNode& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUForceAffectorNode>(target, m_node);
    BindEnvelope(kForceAttributes, "Amount", 0, &node.m_amount);
    BindEnvelope(kForceAttributes, "Radius", 0, &node.m_radius);
    BindEnvelope(kForceAttributes, "Randomness", 0, &node.m_randomness);
    node.m_forceMode = m_mode;
    node.m_currentShader = m_settings.GetShader();
}

bool FwdParticleGPUForceAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, ForceAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
