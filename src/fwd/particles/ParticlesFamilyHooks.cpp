// The particles' answers to the rooms below them (familybase/FamilyHooks.h).
#include "fwd/familybase/FamilyHooks.h"
#include "fwd/particles/ParticleBoneDeformerNode.h"
#include "fwd/particles/ParticleGPUAffectorNode.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "fwd/particles/ParticleMeshDeformerNode.h"
#include "fwd/particles/SubdivisionParticleDeformerNode.h"

namespace Tessarine::Fwd::FamilyHooks {

// The cast is unchecked, so the caller must already know that the node is a ParticleGPUNode, for
// example by testing it against ParticleSystemTypeId. The same holds for the other casts below,
// each for its own class.
ParticleGPUBufferSet* ParticleBufferSetOf(Scenegraph::BaseNode* node)
{
    return static_cast<ParticleGPUNode*>(node)->GetBufferSet();
}

// Returned by a function so that callers can test a node's type without including the particle
// headers.
uint32_t ParticleSystemTypeId()
{
    return ParticleGPUNode::kTypeId;
}

uint32_t ParticleEmitterTypeId()
{
    return ParticleGPUEmitterNode::kTypeId;
}

// Answers two questions in one call: the emitter's system is returned, and its material index is
// written when the caller passes somewhere to put it. A null materialIndex skips that part.
Scenegraph::BaseNode* ParticleEmitterSystem(Scenegraph::BaseNode* emitter, uint32_t* materialIndex)
{
    auto* own = static_cast<ParticleGPUEmitterNode*>(emitter);
    if (materialIndex) *materialIndex = own->GetMaterialIndex();
    return own->GetSystem();
}

void ParticleAffectorToField2D(Scenegraph::BaseNode* node, RenderContext* context, D3D11::RenderTarget* velocity)
{
    static_cast<ParticleGPUAffectorNode*>(node)->ApplyToField2D(context, velocity);
}

void ParticleAffectorToField3D(Scenegraph::BaseNode* node, RenderContext* context, D3D11::VolumeTexture* velocity)
{
    static_cast<ParticleGPUAffectorNode*>(node)->ApplyToField3D(context, velocity);
}

uint32_t ParticleMeshDeformerTypeId()
{
    return ParticleMeshDeformerNode::kTypeId;
}

uint32_t ParticleBoneDeformerTypeId()
{
    return ParticleBoneDeformerNode::kTypeId;
}

uint32_t SubdivisionParticleDeformerTypeId()
{
    return SubdivisionParticleDeformerNode::kTypeId;
}

// Gives the subdivision level the deformer waits for, or 0 when it does not wait. With the flag
// set, level 2 gives 2; with the flag clear, or at level 0 or below, the answer is 0.
int32_t ParticleMeshDeformerLevel(const Scenegraph::BaseNode* node)
{
    const auto& deformer = *static_cast<const ParticleMeshDeformerNode*>(node);
    return deformer.m_applyAfterSubdivision != 0 && deformer.GetSubdivisionLevel() >= 1 ? deformer.GetSubdivisionLevel() : 0;
}

// Tests the velocity amount's current value, so the answer can change as that parameter changes. A
// negative amount counts as stretching too, since the test is for exactly zero.
bool ParticleMeshDeformerStretches(const Scenegraph::BaseNode* node)
{
    return static_cast<const ParticleMeshDeformerNode*>(node)->m_deformerVelocityAmount.GetValue() != 0.0f;
}

void ApplyParticleMeshDeformer(Scenegraph::BaseNode* node, RenderContext* context, const ObjectLayer* layer,
                               D3D11::StructuredBuffer* vertices, D3D11::StructuredBuffer* normals, int32_t level)
{
    static_cast<ParticleMeshDeformerNode*>(node)->ApplyToVertexBuffer(context, layer, vertices, normals, level);
}

bool ParticleBonesMoveChunks(const Scenegraph::BaseNode* node)
{
    return static_cast<const ParticleBoneDeformerNode*>(node)->m_sourceMode == ParticleBoneDeformerNode::kMeshChunks;
}

void ApplyParticleBones(Scenegraph::BaseNode* node, RenderContext* context, D3D11::StructuredBuffer* rest,
                        D3D11::StructuredBuffer* vertices, D3D11::StructuredBuffer* indices,
                        D3D11::StructuredBuffer* normals)
{
    static_cast<ParticleBoneDeformerNode*>(node)->ApplyBonesToVertexBuffer(context, rest, vertices, indices, normals);
}

// The level is written only when the result is true. On false the caller's variable keeps its old
// value and must not be read as an answer.
bool SubdivisionParticleDeformerAfter(const Scenegraph::BaseNode* node, int32_t& level)
{
    const auto* snap = static_cast<const SubdivisionParticleDeformerNode*>(node);
    if (!snap->IsAfterSubdivision()) return false;
    level = snap->GetSubdivisionLevel();
    return true;
}

void ApplySubdivisionParticleDeformer(Scenegraph::BaseNode* node, RenderContext* context,
                                      D3D11::StructuredBuffer* vertices, D3D11::StructuredBuffer* normals,
                                      ObjectLayer* layer, int32_t level)
{
    static_cast<SubdivisionParticleDeformerNode*>(node)->ApplyParticlePolygonDisplacement(context, vertices, normals,
                                                                                          layer, level);
}

} // namespace Tessarine::Fwd::FamilyHooks
