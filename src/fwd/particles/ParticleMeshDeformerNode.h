#pragma once
// The particle mesh deformer: GPU particle physics bends a mesh. The node
// is a whole particle system whose particles are the vertices of the mesh
// it deforms: an embedded emitter makes one particle per vertex, the
// affectors placed below the node move those particles like any others,
// and each frame the vertices are pulled towards their particles by
// "Deformer Amount" (weighted by a mapping) and stretched along the
// particles' motion by "Deformer Velocity Amount". Object, shape and text
// nodes call ApplyToVertexBuffer when they build their vertices.

#include "fwd/particlebase/ParticleDeformation.h"
#include "fwd/particles/BaseParticleDeformerNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class ObjectLayer;

class ParticleMeshDeformerNode : public Scenegraph::WithParameters<ParticleMeshDeformerNode, BaseParticleDeformerNode>,
                                 public ParticleDeformation {
public:
    ParticleMeshDeformerNode();
    static constexpr uint32_t kPrime = 1439;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(ParticleGPUNode::kTypeId, kPrime);

    uint32_t GetTypeId() const override { return kTypeId; }
    virtual int32_t GetSubdivisionLevel() const { return m_subdivisionLevel; }

    // Pulls the vertices (float4 each, in the node's space) towards their
    // particles. layer: the deformed object's layer whose connections the
    // emitter measures at subdivision level `level` (null for shapes and
    // texts). The first call, and the first after the vertex count changed,
    // only sizes the particle system. Returns 0.
    int32_t ApplyToVertexBuffer(RenderContext* context, const ObjectLayer* layer, D3D11::StructuredBuffer* vertices,
                                D3D11::StructuredBuffer* normals, int32_t level);

    // As the object nodes and shapes run it: the points, on the mesh's own
    // points or after the subdivision level it is set to run after; it
    // needs the normals to stretch along the particles' motion.
    Moves GetMoves() const override { return Moves::kPoints; }
    int32_t GetDeformationLevel() const override
    {
        return m_applyAfterSubdivision != 0 && GetSubdivisionLevel() >= 1 ? GetSubdivisionLevel() : 0;
    }
    bool RunsOnLevelsOnly() const override { return false; }
    bool NeedsPointNormals() const override { return m_deformerVelocityAmount.GetValue() != 0.0f; }
    void Deform(RenderContext* context, const ParticleDeformTarget& target, int32_t levels) override
    {
        ApplyToVertexBuffer(context, target.layer, target.vertices, target.normals, levels);
    }

    Scenegraph::Envelope m_deformerAmount;
    Scenegraph::Envelope m_deformerVelocityAmount;
    int32_t m_applyAfterSubdivision = 0;
    int32_t m_subdivisionLevel = 0;
    int32_t m_weightMapIndex = -1;
};

using ParticleMeshDeformerNodeParameter = Scenegraph::Parameter<ParticleMeshDeformerNode>;
inline constexpr ParticleMeshDeformerNodeParameter kParticleMeshDeformerNodeParameters[] = {
        ParticleMeshDeformerNodeParameter{&ParticleMeshDeformerNode::m_deformerAmount, "Deformer Amount", "1"}.Feeds(
                "DEFORMERAMOUNT"),
        ParticleMeshDeformerNodeParameter{&ParticleMeshDeformerNode::m_deformerVelocityAmount,
                                          "Deformer Velocity Amount"}
                .Feeds("DEFORMERVELOCITY"),
};
constexpr const auto& ParametersOf(const ParticleMeshDeformerNode*) { return kParticleMeshDeformerNodeParameters; }

} // namespace Tessarine::Fwd
