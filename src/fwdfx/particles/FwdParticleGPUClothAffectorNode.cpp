#include "fwdfx/particles/FwdParticleGPUClothAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kClothAttributes = "Attributes";

const std::vector<PropertyAnswer>& ClothAnswers()
{
    static const std::vector<PropertyAnswer> answers;
    return answers;
}

} // namespace

FwdParticleGPUClothAffectorNode::FwdParticleGPUClothAffectorNode() : FwdBaseNode("Cloth Affector")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    m_settings.AddShaderProperty(*this);
    AddFloatProperty(kClothAttributes, "Stiffness", "1", &m_stiffness);
    AddFloatProperty(kClothAttributes, "Dampening", "0.1", &m_dampening);
}

FwdParticleGPUClothAffectorNode::~FwdParticleGPUClothAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUClothAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::ParticleGPUClothAffectorNode& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUClothAffectorNode>(target, m_node);
    BindEnvelope(kClothAttributes, "Stiffness", 0, &node.m_stiffness);
    BindEnvelope(kClothAttributes, "Dampening", 0, &node.m_dampening);
    node.m_currentShader = m_settings.GetShader();
}

bool FwdParticleGPUClothAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, ClothAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
