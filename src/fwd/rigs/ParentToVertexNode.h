#pragma once
// Pins itself, and so its children, to one point of a GPU vertex source:
// the geometry of the object node it is a child of (which hands it its
// drawn positions every frame), the particles of the GPU particle system it
// is a direct child of (the system hands it its positions after each
// step), or the node linked to its "Source" input (an object or a particle
// system). A particle is read from the system's position-life buffer at
// "Vertex Index".
// Its world matrix is its local transform, then a translation to that
// point, then its parent's world matrix. "Vertex Active" tells whether a
// point was read.
//
// The point is copied on the GPU into a small ring of four buffers and read
// back through their staging twins: by default the read takes the slot
// written three reads earlier, so the CPU never waits for the GPU (and the
// first three reads find nothing); "Low Latency (Slower)" reads the slot
// just written and waits.

#include "core/system/Ref.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/Parameter.h"

#include <array>
#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Core {
class Matrix44;
}

namespace Tessarine::Fwd {

class BaseShader;
class ParticleGPUBufferSet;
class RenderContext;

class ParentToVertexNode : public Scenegraph::WithParameters<ParentToVertexNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kPrime = 1709;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, kPrime);
    static constexpr uint32_t kRingSize = 4;
    // Further kinds "Source" accepts besides the object-providing ones.
    enum : uint32_t { kParticleGPUNode = 401, kVideoBlobTrackerNode = 1619, kVideoFaceTrackerNode = 2141 };

    ParentToVertexNode();
    ~ParentToVertexNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // Both read the point from the linked source (so a node reached both
    // ways in one frame reads twice).
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // Local transform, then the translation to the point read, then the
    // parent's world matrix (identity without a parent).
    void SetWorldTransform(Scenegraph::RenderContext* context, Scenegraph::BaseNode* parent) override;

    // Copies the point numbered by "Vertex Index" (bounded by the buffer's
    // length) of a buffer of float4 positions, placed by the matrix, and
    // reads back the slot due. Ends with the position read (0, 0, 0 when
    // none was), "Vertex Active" and one more update. False when nothing
    // was read. With `living`, a point whose fourth component (a particle's
    // life) is not above 0 counts as none.
    bool ReadVertex(RenderContext* context, D3D11::StructuredBuffer* source, const Core::Matrix44& transform,
                    bool living = false);
    // Reads the particle at "Vertex Index" of the buffer set, placed by the
    // transform (the system's own space when null: a direct child of the
    // system). False when nothing was read or the particle is dead.
    bool ReadParticle(RenderContext* context, ParticleGPUBufferSet* buffers, const Core::Matrix44* transform);
    // The vertex index "Vertex Index" selects: floor(value) + 0.5 truncated,
    // 0 when not positive; the GPU bounds it by the source's length.
    static uint32_t SelectedIndex(float value);

    ObjectNodeInput m_source{"Source", 1};
    Scenegraph::Envelope m_vertexIndex, m_vertexActive;
    float m_vertexPosition[3] = {0, 0, 0};
    int32_t m_lowLatency = 0;
    uint32_t m_ringIndex = 0;
    uint32_t m_updateCount = 0;

private:
    // Reads from the linked source when the node and the source are enabled.
    void ReadFromSource(RenderContext* context);
    void Finish(bool found, const float position[3]);

    BaseShader* m_shader = nullptr; // one reference on the shared effect once used
    std::array<Core::Ref<D3D11::StructuredBuffer>, kRingSize> m_stagingBuffers;
    std::array<Core::Ref<D3D11::StructuredBuffer>, kRingSize> m_gpuBuffers;
};

using ParentToVertexNodeParameter = Scenegraph::Parameter<ParentToVertexNode>;
inline constexpr ParentToVertexNodeParameter kParentToVertexNodeParameters[] = {
        {&ParentToVertexNode::m_vertexIndex, "Vertex Index"},
        {&ParentToVertexNode::m_vertexActive, "Vertex Active"},
};
constexpr const auto& ParametersOf(const ParentToVertexNode*) { return kParentToVertexNodeParameters; }

} // namespace Tessarine::Fwd
