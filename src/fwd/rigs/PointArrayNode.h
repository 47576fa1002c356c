#pragma once
// The render side of the transform array ("Transform Array"): before its
// children render once per point, it fills the point list from its "Point
// Sources". A GPU source first linked (a GPU particle system's particles,
// an object's points) gives its first 64 points, copied on the GPU into a
// ring of two buffers and read back through their staging twins: by
// default the slot written one update earlier, so the CPU does not wait
// (and the first update finds no GPU points); "Low Latency (Slower)" reads
// the slot just written and waits. A point whose validity is negative (a
// dead particle) is left out. Without a GPU source every linked node gives
// a point: its world position, and for a scene-graph node its rotation and
// scale. Either way GetCurrentTransforms is a buffer of PointGPUElem
// records (48 bytes: position, pitch-heading-bank, scale, and the validity,
// above 0 for an active entry) for the GPU consumers of the frame, such as
// the transform-array cloner.

#include "core/system/Ref.h"
#include "scenegraph/NodeTypeDeclaration.h"
#include "scenegraph/rigs/PointArrayNode.h"

#include <array>
#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;

class PointArrayNode : public Scenegraph::PointArrayNode {
public:
    static constexpr uint32_t kRingSize = 2;
    static constexpr uint32_t kMaxGpuPoints = 64;
    static constexpr uint32_t kTransformFloats = 12; // 48 bytes
    // Further kinds "Point Sources" accepts.
    enum : uint32_t { kObjectNode = 211, kParticleGPUNode = 401, kVideoBlobTrackerNode = 1619, kNode = 3 };

    PointArrayNode();
    ~PointArrayNode() override;
    PointArrayNode(const PointArrayNode&) = delete;
    PointArrayNode& operator=(const PointArrayNode&) = delete;

    void UpdatePoints(Scenegraph::RenderContext* context) override;
    // "Point Sources", then the Node's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // Elements of the node-transform buffer for a point count: the count
    // itself when its bit of value 16 is set, else count + 16.
    static uint32_t TransformBufferElements(uint32_t points) { return points | 16u; }

    D3D11::StructuredBuffer* GetCurrentTransforms() const { return m_currentTransforms; }
    // The entries of GetCurrentTransforms that this update wrote.
    uint32_t GetCurrentTransformCount() const { return m_currentTransforms ? m_currentTransformCount : 0; }
    D3D11::StructuredBuffer* GetTransformBuffer() const { return m_transformBuffer.Get(); }

    int32_t m_lowLatency = 0;
    uint32_t m_ringIndex = 0;
    uint32_t m_lastRingIndex = 0;
    uint32_t m_updateCount = 0;

private:
    // The first linked node's GPU points, or null.
    D3D11::StructuredBuffer* FindGpuSource(RenderContext* context);
    void ReadGpuPoints(D3D11::StructuredBuffer* source);
    void BuildNodePoints();

    BaseShader* m_shader = nullptr; // one reference on the shared effect once used
    std::array<Core::Ref<D3D11::StructuredBuffer>, kRingSize> m_stagingBuffers;
    std::array<Core::Ref<D3D11::StructuredBuffer>, kRingSize> m_gpuBuffers;
    Core::Ref<D3D11::StructuredBuffer> m_transformBuffer;
    D3D11::StructuredBuffer* m_currentTransforms = nullptr;
    uint32_t m_currentTransformCount = 0;
};

// "Transform Array": how many times the children repeat at most ("Max
// Element Count", from the parameter table) and whether this frame's GPU
// points are waited for ("Low Latency (Slower)").
struct PointArrayNodeType : Scenegraph::NodeTypeDeclaration<PointArrayNode> {
    using N = PointArrayNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"276F3A3F-699A-41AB-88D8-FC80ED24D8D3",
                                                            "Transform Array",
                                                            "Transform Array",
                                                            "Nodes",
                                                            0x7DAA78,
                                                            "FwdPointArrayNode"};
    // The count is the scene graph's parameter, the latency the render side's.
    static constexpr Scenegraph::PropertyRow<Scenegraph::PointArrayNode> kRows[] = {
            Scenegraph::PropertyRow<Scenegraph::PointArrayNode>::Of("Attributes", Scenegraph::kPointArrayNodeParameters,
                                                                    &Scenegraph::PointArrayNode::m_maxElementCount),
    };
    static constexpr Row kMoreRows[] = {
            Row{"Attributes", "Low Latency (Slower)", "0"}
                    .Copies(&N::m_lowLatency)
                    .Widget(Scenegraph::PropertyWidgets::WIDGET_CHECKBOX),
    };
};

} // namespace Tessarine::Fwd
