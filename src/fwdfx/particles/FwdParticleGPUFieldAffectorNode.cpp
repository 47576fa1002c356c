#include "fwdfx/particles/FwdParticleGPUFieldAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kFieldAffectorAttributes = "Attributes";

const std::vector<PropertyAnswer>& FieldAffectorAnswers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Apply Mode", Request::WIDGET_DROPDOWN, {{0, "Velocities"}, {1, "Forces"}}, {}},
    };
    return answers;
}

} // namespace

FwdParticleGPUFieldAffectorNode::FwdParticleGPUFieldAffectorNode() : FwdBaseNode("Field Affector")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddFloatProperty(kFieldAffectorAttributes, "Velocity Scale", "1.0", &m_velocityScale);
    AddFloatProperty(kFieldAffectorAttributes, "Randomness", "0", &m_randomness);
    m_settings.AddLifeEffectProperty(*this);
    AddIntProperty(kFieldAffectorAttributes, "Apply Mode", "0", &m_applyMode);
    m_settings.AddShaderProperty(*this);
}

FwdParticleGPUFieldAffectorNode::~FwdParticleGPUFieldAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUFieldAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_settings.CopyLifeEffect(m_node);
}

void FwdParticleGPUFieldAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUFieldAffectorNode>(target, m_node);
    BindEnvelope(kFieldAffectorAttributes, "Velocity Scale", 0, &node.m_velocityAmount);
    BindEnvelope(kFieldAffectorAttributes, "Randomness", 0, &node.m_randomness);
    node.m_currentShader = m_settings.GetShader();
    node.m_applyMode = m_applyMode;
}

bool FwdParticleGPUFieldAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, FieldAffectorAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
