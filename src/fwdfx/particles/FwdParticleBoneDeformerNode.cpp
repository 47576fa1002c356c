#include "fwdfx/particles/FwdParticleBoneDeformerNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
const char* const kDeformer = "Deformer";
using R = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> table = {
        {"Fixed Update Rate Enabled", R::WIDGET_DROPDOWN, {{0, "No"}, {1, "Yes"}}, {}},
        {"Source Mode", R::WIDGET_DROPDOWN, {{0, "Mesh Bones"}, {1, "Mesh Chunks"}}, {}},
        {"Shader", 0, {}, {kShaderResourceType}},
    };
    return table;
}

} // namespace

FwdParticleBoneDeformerNode::FwdParticleBoneDeformerNode() : FwdBaseModifier("Particle Bone Deformer")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleDeformerSettings::kConstructorColour);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
    m_simulation.AddSimulationProperties(*this);
    AddFloatProperty(kDeformer, "Deformer Amount", "1", &m_deformerAmount);
    AddFloatProperty(kDeformer, "Deformer Velocity Amount", "0", &m_deformerVelocityAmount);
    AddFloatProperty(kDeformer, "Rotation Velocity Amount", "0", &m_rotationVelocityAmount);
    AddFloatProperty(kDeformer, "Rotation Randomness", "0", &m_rotationRandomness);
    AddFloatProperty(kDeformer, "Sub-Bone Separation Start", "0", &m_subBoneSeparationStart);
    AddFloatProperty(kDeformer, "Sub-Bone Separation Randomess", "0", &m_subBoneSeparationRandomness);
    AddIntProperty(kDeformer, "Source Mode", "0", &m_sourceMode);
    SetName("Particle Bone Deformer");
}

FwdParticleBoneDeformerNode::~FwdParticleBoneDeformerNode()
{
    BindSceneNode(nullptr);
}

bool FwdParticleBoneDeformerNode::Activate()
{
    ApplyProperties(GetSceneNode());
    return FwdBaseModifier::Activate();
}

void FwdParticleBoneDeformerNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    FwdParticleDeformerSettings::DriveTime(m_node, event);
    FwdBaseModifier::OnEvent(event);
}

void FwdParticleBoneDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::ParticleBoneDeformerNode& node = FXBase::ApplyTargetOf<Fwd::ParticleBoneDeformerNode>(target, m_node);
    m_simulation.PushSimulation(*this, node);
    BindEnvelope(kDeformer, "Deformer Amount", 0, &node.m_deformerAmount);
    BindEnvelope(kDeformer, "Deformer Velocity Amount", 0, &node.m_deformerVelocityAmount);
    BindEnvelope(kDeformer, "Rotation Velocity Amount", 0, &node.m_rotationVelocityAmount);
    BindEnvelope(kDeformer, "Rotation Randomness", 0, &node.m_rotationRandomness);
    BindEnvelope(kDeformer, "Sub-Bone Separation Start", 0, &node.m_subBoneSeparationStart);
    BindEnvelope(kDeformer, "Sub-Bone Separation Randomess", 0, &node.m_subBoneSeparationRandomness);
    node.SetActiveShader(ShaderResource::GetShaderOf(m_shader));
    node.m_sourceMode = m_sourceMode;
}

bool FwdParticleBoneDeformerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (AnswerFromTable(request, Answers())) return true;
    return FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
