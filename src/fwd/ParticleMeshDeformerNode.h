#pragma once
// The particle mesh deformer: GPU particle physics bends a mesh. The node
// is a whole particle system whose particles are the vertices of the mesh
// it deforms: an embedded emitter makes one particle per vertex, the
// affectors placed below the node move those particles like any others,
// and each frame the vertices are pulled towards their particles by
// "Deformer Amount" (weighted by a mapping) and stretched along the
// particles' motion by "Deformer Velocity Amount". Object, shape and text
// nodes call ApplyToVertexBuffer when they build their vertices.

#include "fwd/ParticleGPUNode.h"
#include "scenegraph/NodeInput.h"

#include <memory>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class ObjectLayer;
class ParticleGPUMeshDeformerEmitterNode;

class ParticleMeshDeformerNode : public ParticleGPUNode {
public:
    static constexpr uint32_t kPrime = 1439;
    static constexpr uint32_t kTypeId = ParticleGPUNode::kTypeId * kPrime;

    ParticleMeshDeformerNode();
    ~ParticleMeshDeformerNode() override;
    ParticleMeshDeformerNode(const ParticleMeshDeformerNode&) = delete;
    ParticleMeshDeformerNode& operator=(const ParticleMeshDeformerNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Mapping", "Weight Image", then the base node's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // The particle system's, then "Deformer Amount", "Deformer Velocity Amount".
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // The embedded emitter becomes a child with the node's time range, then
    // the particle system's initialisation.
    void Initialise(Scenegraph::BaseNode* parent) override;
    // Only while enabled: the emitter as in Initialise, with its effect;
    // then the particle system's frame.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    virtual int32_t GetSubdivisionLevel() const { return m_subdivisionLevel; }

    // Pulls the vertices (float4 each, in the node's space) towards their
    // particles. layer: the deformed object's layer whose connections the
    // emitter measures at subdivision level `level` (null for shapes and
    // texts). The first call, and the first after the vertex count changed,
    // only sizes the particle system. Returns 0.
    int32_t ApplyToVertexBuffer(RenderContext* context, const ObjectLayer* layer, D3D11::StructuredBuffer* vertices,
                                D3D11::StructuredBuffer* normals, int32_t level);

    // Whether the node has particle buffers to deform with.
    bool HasParticleData() const;
    // The effect of the deformation; null: the class effect.
    void SetActiveShader(BaseShader* shader) { m_activeShader = shader; }
    // The embedded emitter's effect; null: the emitter's class effect.
    void SetEmitterShader(BaseShader* shader) { m_emitterShader = shader; }
    ParticleGPUMeshDeformerEmitterNode& GetEmitter() { return *m_emitter; }

    Scenegraph::NodeInput m_mapping;
    Scenegraph::NodeInput m_weightImage;
    Scenegraph::Envelope m_deformerAmount{"Deformer Amount", 0.0f};
    Scenegraph::Envelope m_deformerVelocityAmount{"Deformer Velocity Amount", 0.0f};
    int32_t m_applyAfterSubdivision = 0;
    int32_t m_subdivisionLevel = 0;
    int32_t m_weightMapIndex = -1;

private:
    BaseShader* m_activeShader = nullptr;  // not owned
    BaseShader* m_emitterShader = nullptr; // not owned
    BaseShader* m_classShader = nullptr;   // one user of the shared effect
    std::unique_ptr<ParticleGPUMeshDeformerEmitterNode> m_emitter;
};

} // namespace Tessarine::Fwd
