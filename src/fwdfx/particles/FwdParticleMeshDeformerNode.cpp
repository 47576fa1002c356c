#include "fwdfx/particles/FwdParticleMeshDeformerNode.h"

#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kDeformer = "Deformer";
constexpr const char* kWeightmap = "Weightmap";
using MeshDeformerRow = FXBase::PropertyRow<Fwd::ParticleMeshDeformerNode, FwdParticleMeshDeformerNode>;

} // namespace

FwdParticleMeshDeformerNode::FwdParticleMeshDeformerNode() : FwdBaseModifier("Particle Mesh Deformer")
{
    BindSceneNode(&m_node);
    SetColour(FwdParticleDeformerSettings::kConstructorColour);
    using N = Fwd::ParticleMeshDeformerNode;
    using T = FwdParticleMeshDeformerNode;
    using Row = MeshDeformerRow;
    FwdParticleDeformerSettings::AddSimulationRows(*this, m_node, N::kTypeId);
    // The weight maps are listed from the linked object's mesh.
    static const Row kRows[] = {
            Row::Of(kDeformer, Fwd::kParticleMeshDeformerNodeParameters, &N::m_deformerAmount).Default("1"),
            Row::Of(kDeformer, Fwd::kParticleMeshDeformerNodeParameters, &N::m_deformerVelocityAmount),
            Row{kDeformer, "Apply After Subdivision", "0"}
                    .Copies(&N::m_applyAfterSubdivision)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row{kDeformer, "Subdivision Level", "100"}.Copies(&N::m_subdivisionLevel),
            // A number that names no weight map of the mesh is kept as it is.
            Row{kDeformer, kWeightmap, "0"}
                    .Copies(&N::m_weightMapIndex)
                    .Widget(FXBase::PropertyRequest::WIDGET_DROPDOWN),
            Row{"Attributes", "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Emitter Shader", "0"}.Keeps(&T::m_emitterShader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetName("Particle Mesh Deformer");
}

FwdParticleMeshDeformerNode::~FwdParticleMeshDeformerNode() { BindSceneNode(nullptr); }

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
    node.SetActiveShader(ShaderResource::GetShaderOf(m_shader));
    node.SetEmitterShader(ShaderResource::GetShaderOf(m_emitterShader));
}

bool FwdParticleMeshDeformerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == FXBase::PropertyRequest::REQUEST_LIST_ENTRIES && request.m_property
        && request.m_property->GetName() == kWeightmap) {
        request.m_listEntries = LinkedObjectWeightMapEntries(*this);
        return true;
    }
    return FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
