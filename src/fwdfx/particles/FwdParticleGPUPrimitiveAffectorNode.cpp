#include "fwdfx/particles/FwdParticleGPUPrimitiveAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kPrimitiveAttributes = "Attributes";

} // namespace

const std::vector<PropertyAnswer>& FwdParticleGPUPrimitiveAffectorNode::OwnAnswers()
{
    using Request = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> answers = {
        {"Primitive Type",
         Request::WIDGET_DROPDOWN,
         {{0, "Sphere"}, {1, "Box"}, {2, "Cylinder"}, {3, "Plane"}, {4, "2D Grid"}, {5, "3D Grid"}, {6, "2D Noise"},
          {7, "Wireframe Sphere"}},
         {}},
        {"Velocity Mode", Request::WIDGET_DROPDOWN, {{0, "Repel"}, {1, "Attract"}}, {}},
        {"Use Colours", Request::WIDGET_DROPDOWN, {{0, "No"}, {1, "Yes"}}, {}},
        {"Blend Mode", Request::WIDGET_DROPDOWN, {{0, "Add"}, {1, "Blend"}, {2, "Max"}}, {}},
    };
    return answers;
}

FwdParticleGPUPrimitiveAffectorNode::FwdParticleGPUPrimitiveAffectorNode() : FwdBaseNode("Primitive Affector")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleAffectorSettings::kNodeColour);
    AddIntProperty(kPrimitiveAttributes, "Primitive Type", "0", &m_primitiveType);
    AddIntProperty(kPrimitiveAttributes, "Velocity Mode", "1", &m_velocityMode);
    AddIntProperty(kPrimitiveAttributes, "Use Colours", "1", &m_useColours);
    AddFloatProperty(kPrimitiveAttributes, "Radius", "10.0", &m_radius);
    AddFloatProperty(kPrimitiveAttributes, "Randomness", "0.0", &m_randomness);
    AddFloatProperty(kPrimitiveAttributes, "Velocity Randomness", "0.0", &m_velocityRandomness);
    AddFloatProperty(kPrimitiveAttributes, "Velocity Scale", "1", &m_velocityScale);
    AddFloatProperty(kPrimitiveAttributes, "Weight", "1", &m_weight);
    AddFloatProperty(kPrimitiveAttributes, "Colour Weight", "1", &m_colourWeight);
    AddFloatProperty(kPrimitiveAttributes, "Stickiness", "1", &m_stickiness);
    m_settings.AddLifeEffectProperty(*this);
    m_settings.AddShaderProperty(*this);
    AddIntProperty("Blending", "Blend Mode", "0", &m_blendMode);
}

FwdParticleGPUPrimitiveAffectorNode::~FwdParticleGPUPrimitiveAffectorNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUPrimitiveAffectorNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    m_settings.CopyLifeEffect(m_node);
}

void FwdParticleGPUPrimitiveAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    auto& node = FXBase::ApplyTargetOf<Fwd::ParticleGPUPrimitiveAffectorNode>(target, m_node);
    BindEnvelope(kPrimitiveAttributes, "Radius", 0, &node.m_radius);
    BindEnvelope(kPrimitiveAttributes, "Randomness", 0, &node.m_randomness);
    BindEnvelope(kPrimitiveAttributes, "Velocity Randomness", 0, &node.m_velocityRandomness);
    BindEnvelope(kPrimitiveAttributes, "Velocity Scale", 0, &node.m_velocityScale);
    BindEnvelope(kPrimitiveAttributes, "Weight", 0, &node.m_weight);
    BindEnvelope(kPrimitiveAttributes, "Colour Weight", 0, &node.m_colourWeight);
    BindEnvelope(kPrimitiveAttributes, "Stickiness", 0, &node.m_stickiness);
    node.m_currentShader = m_settings.GetShader();
    node.m_primitiveType = m_primitiveType;
    node.m_velocityMode = m_velocityMode;
    node.m_blendMode = m_blendMode;
}

bool FwdParticleGPUPrimitiveAffectorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return m_settings.Describe(request, OwnAnswers()) || FwdBaseNode::DescribeProperty(request);
}

int FwdParticleGPUPrimitiveAffectorNode::OnPropertyChanged(FXBase::Property* property)
{
    EvaluateProperties(0.0f, 0.0f);
    return FwdBaseNode::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
