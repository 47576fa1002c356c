#include "fwdfx/particles/FwdParticleGPUScaleAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kScaleAttributes = "Attributes";

const std::vector<PropertyAnswer>& ScaleAnswers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Blend Mode",
         Request::WIDGET_DROPDOWN,
         {{0, "Blend"}, {1, "Add"}, {2, "Subtract"}, {3, "Max"}, {4, "Min"}},
         {}},
        {"Falloff Shape", Request::WIDGET_DROPDOWN, {{0, "Point"}, {1, "Line"}, {2, "Plane"}}, {}},
    };
    return answers;
}

} // namespace

FwdParticleGPUScaleAffectorNode::FwdParticleGPUScaleAffectorNode() : FwdBaseNode("Scale Affector")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddFloatProperty(kScaleAttributes, "Scale Amount", "1.0", &m_scaleAmount);
    AddFloatProperty(kScaleAttributes, "Radius", "10.0", &m_radius);
    AddFloatProperty(kScaleAttributes, "Inner Radius", "0", &m_innerRadius);
    AddFloatProperty(kScaleAttributes, "Randomness", "0", &m_randomness);
    AddIntProperty(kScaleAttributes, "Blend Mode", "0", &m_blendMode);
    AddIntProperty(kScaleAttributes, "Falloff Shape", "0", &m_falloffShape);
    m_settings.AddLifeEffectProperty(*this);
    m_settings.AddShaderProperty(*this);
}

FwdParticleGPUScaleAffectorNode::~FwdParticleGPUScaleAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUScaleAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_settings.CopyLifeEffect(m_node);
}

void FwdParticleGPUScaleAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUScaleAffectorNode>(target, m_node);
    BindEnvelope(kScaleAttributes, "Scale Amount", 0, &node.m_scaleAmount);
    BindEnvelope(kScaleAttributes, "Radius", 0, &node.m_radius);
    BindEnvelope(kScaleAttributes, "Inner Radius", 0, &node.m_innerRadius);
    BindEnvelope(kScaleAttributes, "Randomness", 0, &node.m_randomness);
    node.m_blendMode = m_blendMode;
    node.m_falloffShape = m_falloffShape;
    node.m_overrideShader = m_settings.GetShader();
    m_settings.CopyLifeEffect(node);
}

bool FwdParticleGPUScaleAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, ScaleAnswers()) || FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
