#include "fwdfx/particles/FwdParticleMeshDeformerNode.h"

#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
const char* const kDeformer = "Deformer";
using R = FXBase::PropertyRequest;

const std::vector<PropertyAnswer>& Answers()
{
    static const std::vector<PropertyAnswer> table = {
        {"Fixed Update Rate Enabled", R::WIDGET_DROPDOWN, {{0, "No"}, {1, "Yes"}}, {}},
        {"Weightmap", R::WIDGET_DROPDOWN, {}, {}},
        {"Apply After Subdivision", R::WIDGET_CHECKBOX, {}, {}},
        {"Shader", 0, {}, {kShaderResourceType}},
        {"Emitter Shader", 0, {}, {kShaderResourceType}},
    };
    return table;
}

} // namespace

FwdParticleMeshDeformerNode::FwdParticleMeshDeformerNode() : FwdBaseModifier("Particle Mesh Deformer")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleDeformerSettings::kConstructorColour);
    m_simulation.AddSimulationProperties(*this);
    AddFloatProperty(kDeformer, "Deformer Amount", "1", &m_deformerAmount);
    AddFloatProperty(kDeformer, "Deformer Velocity Amount", "0", &m_deformerVelocityAmount);
    AddIntProperty(kDeformer, "Apply After Subdivision", "0", &m_applyAfterSubdivision);
    AddIntProperty(kDeformer, "Subdivision Level", "100", &m_subdivisionLevel);
    AddIntProperty(kDeformer, "Weightmap", "0", &m_weightMap);
    AddResourceProperty(kAttributes, "Shader", "0", &m_shader);
    AddResourceProperty(kAttributes, "Emitter Shader", "0", &m_emitterShader);
    SetName("Particle Mesh Deformer");
}

FwdParticleMeshDeformerNode::~FwdParticleMeshDeformerNode()
{
    BindSceneNode(nullptr);
}

bool FwdParticleMeshDeformerNode::Activate()
{
    ApplyProperties(GetSceneNode());
    return FwdBaseModifier::Activate();
}

void FwdParticleMeshDeformerNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    FwdParticleDeformerSettings::DriveTime(m_node, event);
    FwdBaseModifier::OnEvent(event);
}

void FwdParticleMeshDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Fwd::ParticleMeshDeformerNode& node = FXBase::ApplyTargetOf<Fwd::ParticleMeshDeformerNode>(target, m_node);
    m_simulation.PushSimulation(*this, node);
    BindEnvelope(kDeformer, "Deformer Amount", 0, &node.m_deformerAmount);
    BindEnvelope(kDeformer, "Deformer Velocity Amount", 0, &node.m_deformerVelocityAmount);
    node.SetActiveShader(ShaderResource::GetShaderOf(m_shader));
    node.SetEmitterShader(ShaderResource::GetShaderOf(m_emitterShader));
    node.m_subdivisionLevel = m_subdivisionLevel;
    node.m_applyAfterSubdivision = m_applyAfterSubdivision;
    // A number that names no weight map of the mesh is kept as it is.
    node.m_weightMapIndex = m_weightMap;
}

bool FwdParticleMeshDeformerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == R::REQUEST_LIST_ENTRIES && request.m_property &&
        request.m_property->GetName() == "Weightmap") {
        request.m_listEntries = LinkedObjectWeightMapEntries(*this);
        return true;
    }
    if (AnswerFromTable(request, Answers())) return true;
    return FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
