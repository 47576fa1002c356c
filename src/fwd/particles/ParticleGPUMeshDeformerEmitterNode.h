#pragma once
// The emitter inside a particle deformer: one particle per vertex of the
// mesh the deformer bends (particle index = vertex index), plus the rest
// length of every connection between neighbouring vertices, so that
// particle forces (springs, cloth-like solvers) can move the vertices and
// the deformer can write the particles back into the mesh. Vertices whose
// weight in the chosen weight map is below 0.01 are pinned: their particles
// stay glued to the (moving) mesh. It is not a node type of its own: the
// particle mesh and bone deformers each own one, feed it their mesh and
// hang it under themselves like any other emitter.

#include "fwd/particles/ParticleGPUEmitterNode.h"

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class ObjectLayer;

class ParticleGPUMeshDeformerEmitterNode : public ParticleGPUEmitterNode {
public:
    ParticleGPUMeshDeformerEmitterNode();
    ~ParticleGPUMeshDeformerEmitterNode() override;
    ParticleGPUMeshDeformerEmitterNode(const ParticleGPUMeshDeformerEmitterNode&) = delete;
    ParticleGPUMeshDeformerEmitterNode& operator=(const ParticleGPUMeshDeformerEmitterNode&) = delete;

    // The base's per-frame buffers and the five mesh buffers go back.
    void ReleaseFrameResources() override;
    // Brings dead particles back on their vertices (nothing without an
    // effect or a mesh).
    void Emit(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    // Hands the mesh's connections to the system as its constraints (for
    // the cloth affector after it in the pass), then keeps the pinned
    // vertices' particles on the mesh; that is skipped while "Emitter
    // Active" is below 0.05.
    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    // The pass after the update only.
    bool TakesAffectorPass(int32_t passType) override { return passType == 2; }

    // Takes the mesh: a copy of the source vertices (float4 each) and,
    // from the layer's connection tables of the level (0: the layer's own,
    // n: subdivision level n's), the connection offsets, indices and rest
    // lengths and every vertex's weight in weight map weightMapIndex - 1
    // (1 for every vertex when weightMapIndex is not above 0). Without a
    // layer only the vertex copy is made.
    void PrepareConnections(RenderContext* context, D3D11::StructuredBuffer* source, const ObjectLayer* layer,
                            int32_t level, int32_t weightMapIndex);
    // The same from the tables themselves: offsets (uint2 first and count
    // per vertex) and indices (uint per connection); null for none.
    void PrepareConnectionTables(RenderContext* context, D3D11::StructuredBuffer* source,
                                 D3D11::StructuredBuffer* offsets, D3D11::StructuredBuffer* indices,
                                 int32_t weightMapIndex);

    // The effect of the emission passes; null: the class effect.
    void SetActiveShader(BaseShader* shader) { m_activeShader = shader; }
    BaseShader* GetActiveShader() const { return m_activeShader; }
    // The shared effect (made on first use, one reference per instance).
    BaseShader* GetClassShader();

    D3D11::StructuredBuffer* GetMeshVertexBuffer() const { return m_meshVertices; }
    D3D11::StructuredBuffer* GetConnectionOffsetBuffer() const { return m_connectionOffsets; }
    D3D11::StructuredBuffer* GetConnectionIndexBuffer() const { return m_connectionIndices; }
    D3D11::StructuredBuffer* GetConnectionLengthBuffer() const { return m_connectionLengths; }
    D3D11::StructuredBuffer* GetAffectorWeightBuffer() const { return m_affectorWeights; }

private:
    // The active effect, else the class one; null when neither exists.
    BaseShader* CurrentShader();
    void ReleaseMeshBuffers();
    // The connections become the system's constraints (for its affectors
    // and renderers) until the mesh buffers are released.
    void HandConnections(ParticleGPUBufferSet* buffers);
    // The constants and mesh buffers the emission and affector passes share.
    void BindMesh(BaseShader* effect, RenderContext* context, ParticleGPUBufferSet* buffers);

    BaseShader* m_activeShader = nullptr; // not owned
    BaseShader* m_classShader = nullptr;  // one user of the shared effect
    D3D11::StructuredBuffer* m_meshVertices = nullptr;      // MESHVERTEXBUFFER (float4)
    D3D11::StructuredBuffer* m_connectionIndices = nullptr; // uint per connection
    D3D11::StructuredBuffer* m_connectionOffsets = nullptr; // uint2 (first, count) per vertex
    D3D11::StructuredBuffer* m_connectionLengths = nullptr; // float2 (rest length, weight) per connection
    D3D11::StructuredBuffer* m_affectorWeights = nullptr;   // float per vertex
    int32_t m_weightMapIndex = 0;
    // The buffer set holding the connections as its constraints (not owned).
    ParticleGPUBufferSet* m_handedTo = nullptr;
};

} // namespace Tessarine::Fwd
