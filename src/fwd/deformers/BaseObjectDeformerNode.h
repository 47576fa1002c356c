#pragma once
// The base of the run-time deformers an object node runs in its
// deformation pipeline (see ObjectNode::DeformObject): below an object
// node, an enabled deformer moves the object's working positions in place
// on the GPU, before subdivision or, when set to, after the subdivision
// level it names. What each deformer computes is its own; the base holds
// what the pipeline asks of every one.

#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class ParticleGPUBufferSet;
class RenderContext;

// The buffers a deformer is handed, in order: the positions it moves (read
// and written in place), the point normals, point UVs and point colours of
// this frame, and the layer's chunk index per point, chunk centres and
// neighbour lists (the last four null when it runs at a subdivision level).
// Null where absent; none is owned.
struct DeformerBuffers {
    D3D11::StructuredBuffer* m_positions = nullptr;
    D3D11::StructuredBuffer* m_normals = nullptr;
    D3D11::StructuredBuffer* m_uvs = nullptr;
    D3D11::StructuredBuffer* m_colours = nullptr;
    D3D11::StructuredBuffer* m_chunkIndex = nullptr;
    D3D11::StructuredBuffer* m_chunkCentres = nullptr;
    D3D11::StructuredBuffer* m_neighbourOffsets = nullptr;
    D3D11::StructuredBuffer* m_neighbourIndices = nullptr;

    void Clear() { *this = DeformerBuffers(); }
};

class BaseObjectDeformerNode : public Scenegraph::Node {
public:
    static constexpr uint32_t kPrime = 499;
    static constexpr uint32_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    BaseObjectDeformerNode();
    ~BaseObjectDeformerNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // Node's, then "Blend Amount" and the three falloff envelopes.
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // Moves the positions of the buffers in place; nothing without them.
    virtual void DeformMesh(RenderContext* context, const DeformerBuffers& buffers) = 0;
    // True when the pipeline must make the point normals again from the
    // current positions before this deformer runs.
    virtual bool NeedsNormals() const { return false; }
    // Placed directly below a particle system, the deformer moves the
    // particles as the system's displacement step runs; nothing by default.
    virtual void DeformParticles(RenderContext* /*context*/, ParticleGPUBufferSet* /*buffers*/) {}

    // Run after the subdivision level numbered by m_subdivisionLevel
    // instead of before subdivision.
    bool AppliesAfterSubdivision() const { return m_subdivisionOrder != 0; }

    int32_t m_subdivisionOrder = 0; // 0 before subdivision, 1 after
    int32_t m_subdivisionLevel = 100;
    Scenegraph::Envelope m_blendAmount{"Blend Amount", 1.0f};

    // What every deformer shares and each reads as far as it needs: the
    // falloff around the deformer, the weight map (0 none, else map i + 1
    // of the object's current layer) that limits it, where its points come
    // from (0 vertex positions, 1 chunks), its space (0 local, 1 world)
    // and its clock (0 locked to the timecode, 1 running).
    Scenegraph::Envelope m_falloffRange{"Falloff Range", 10.0f};
    Scenegraph::Envelope m_falloffInnerRange{"Falloff Inner Range", 0.0f};
    Scenegraph::Envelope m_falloffCurvePower{"Falloff Curve Power", 1.0f};
    int32_t m_falloffEnabled = 0;
    int32_t m_invertFalloff = 0;
    int32_t m_weightMap = 0;
    int32_t m_vertexSourceMode = 0;
    int32_t m_transformSpace = 1;
    int32_t m_updateTimeMode = 1;
};

} // namespace Tessarine::Fwd
