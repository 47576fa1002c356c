#pragma once
// The particle bone deformer: GPU particle physics drives a mesh's bones
// (or its rigid chunks). Like the particle mesh deformer it is a whole
// particle system with an embedded emitter, but it makes one particle per
// bone, at the bone's rest position. Each frame every bone follows its
// particle and turns by a rotation accumulated from the particle's motion;
// every vertex is rotated about its bone's rest position and moved with
// the bone, so the mesh breaks into pieces that tumble as the particles
// fly.

#include "fwd/particlebase/ParticleDeformation.h"
#include "fwd/particles/BaseParticleDeformerNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class ParticleBoneDeformerNode : public Scenegraph::WithParameters<ParticleBoneDeformerNode, BaseParticleDeformerNode>,
                                 public ParticleDeformation {
public:
    static constexpr uint32_t kPrime = 1693;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(ParticleGPUNode::kTypeId, kPrime);
    enum SourceMode : int32_t { kMeshBones = 0, kMeshChunks = 1 };

    ParticleBoneDeformerNode();
    ~ParticleBoneDeformerNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }

    // Moves the vertices with their bones. boneRest: float4 per bone (rest
    // position, w the parent's index or below -0.5 for none); boneIndices:
    // 8-byte elements (low 16 bits of the first word: the vertex's bone) or
    // 4-byte elements (the vertex's chunk). Vertices whose bone lies at or
    // beyond the bone count stay where they are. The first call, and the
    // first after the bone count changed, only sizes the particle system.
    // Returns 0.
    int32_t ApplyBonesToVertexBuffer(RenderContext* context, D3D11::StructuredBuffer* boneRest,
                                     D3D11::StructuredBuffer* vertices, D3D11::StructuredBuffer* boneIndices,
                                     D3D11::StructuredBuffer* normals);
    // The chunk form of the callers: chunk centres and a chunk index per
    // vertex.
    int32_t ApplyToChunks(RenderContext* context, D3D11::StructuredBuffer* chunkCentres,
                          D3D11::StructuredBuffer* vertices, D3D11::StructuredBuffer* chunkIndices,
                          D3D11::StructuredBuffer* normals)
    {
        return ApplyBonesToVertexBuffer(context, chunkCentres, vertices, chunkIndices, normals);
    }

    // As the object nodes and shatters run it: their bones or pieces
    // (ApplyBonesToVertexBuffer with the target's rest positions and
    // indices), on the mesh's own points.
    Moves GetMoves() const override { return m_sourceMode == kMeshChunks ? Moves::kPieces : Moves::kBones; }
    int32_t GetDeformationLevel() const override { return 0; }
    bool RunsOnLevelsOnly() const override { return false; }
    bool NeedsPointNormals() const override { return false; }
    void Deform(RenderContext* context, const ParticleDeformTarget& target, int32_t) override
    {
        ApplyBonesToVertexBuffer(context, target.rest, target.vertices, target.indices, target.normals);
    }

    D3D11::StructuredBuffer* GetRotationBuffer() const { return m_rotations; }

    Scenegraph::Envelope m_deformerAmount;
    Scenegraph::Envelope m_deformerVelocityAmount;
    Scenegraph::Envelope m_rotationVelocityAmount;
    Scenegraph::Envelope m_rotationRandomness;
    Scenegraph::Envelope m_subBoneSeparationStart;
    Scenegraph::Envelope m_subBoneSeparationRandomness;
    int32_t m_sourceMode = kMeshBones;

private:
    void ReleaseRotations();

    D3D11::StructuredBuffer* m_rotations = nullptr; // borrowed: float4 (angles x, y, z, 0) per bone
};

using ParticleBoneDeformerNodeParameter = Scenegraph::Parameter<ParticleBoneDeformerNode>;
inline constexpr ParticleBoneDeformerNodeParameter kParticleBoneDeformerNodeParameters[] = {
        ParticleBoneDeformerNodeParameter{&ParticleBoneDeformerNode::m_deformerAmount, "Deformer Amount", "1"}.Feeds(
                "DEFORMERAMOUNT"),
        ParticleBoneDeformerNodeParameter{&ParticleBoneDeformerNode::m_deformerVelocityAmount,
                                          "Deformer Velocity Amount"}
                .Feeds("DEFORMERVELOCITY"),
        ParticleBoneDeformerNodeParameter{&ParticleBoneDeformerNode::m_rotationVelocityAmount,
                                          "Rotation Velocity Amount"}
                .Feeds("ROTATIONVELOCITYAMOUNT"),
        ParticleBoneDeformerNodeParameter{&ParticleBoneDeformerNode::m_rotationRandomness, "Rotation Randomess"}.Feeds(
                "ROTATIONRANDOMNESS"),
        ParticleBoneDeformerNodeParameter{&ParticleBoneDeformerNode::m_subBoneSeparationStart,
                                          "Sub-Bone Separation Start"}
                .Feeds("SUBBONESEPARATIONSTART"),
        ParticleBoneDeformerNodeParameter{&ParticleBoneDeformerNode::m_subBoneSeparationRandomness,
                                          "Sub-Bone Separation Randomess"}
                .Feeds("SUBBONESEPARATIONRANDOMNESS"),
};
constexpr const auto& ParametersOf(const ParticleBoneDeformerNode*) { return kParticleBoneDeformerNodeParameters; }

} // namespace Tessarine::Fwd
