#pragma once
// A bounding-box hierarchy over the triangles of one object layer, built on
// the CPU and uploaded as structured buffers for ray-tracing effects. Every
// node carries a hit link and a miss link, so shaders walk it without a
// stack: start at node 0, take the hit link when the ray meets the node's
// box (after testing a leaf's triangles), the miss link otherwise, stop at -1.
// Owners bind the node, leaf, vertex and triangle buffers and the material
// constant buffer under their own semantics. Built once per instance.

#include "core/system/Ref.h"
#include "fwd/raytrace/LayerTriangles.h"

#include <cstdint>
#include <vector>

namespace Tessarine::Core {
struct Matrix44;
}
namespace Tessarine::D3D11 {
class ConstantBuffer;
class StructuredBuffer;
} // namespace Tessarine::D3D11
namespace Tessarine::Fwd {

class BoundingBoxHierarchy {
public:
    struct Node {
        float m_boundsMin[3] = {0, 0, 0};
        float m_boundsMax[3] = {0, 0, 0};
        int32_t m_firstChildTriangleIndex = -1;
        int32_t m_triangleCount = 0;
        int32_t m_leftNodeIndex = -1;
        int32_t m_rightNodeIndex = -1;
        int32_t m_hitLink = -1;
        int32_t m_missLink = -1;
        bool IsLeaf() const { return m_leftNodeIndex < 0 && m_rightNodeIndex < 0; }
    };
    // The 40-byte element of the node and leaf buffers.
    struct GpuNode {
        float m_boundsMin[3];
        float m_boundsMax[3];
        uint32_t m_first;      // leaf: first triangle; inner node: left node
        uint32_t m_countOrRight; // leaf: count | kLeafFlag; inner node: right node
        int32_t m_hitLink;
        int32_t m_missLink;
    };
    using GpuTriangle = LayerTriangles::GpuTriangle;
    using GpuVertex = LayerTriangles::GpuVertex;
    static constexpr uint32_t kLeafFlag = 0x80000000u;

    BoundingBoxHierarchy();
    ~BoundingBoxHierarchy();
    BoundingBoxHierarchy(const BoundingBoxHierarchy&) = delete;
    BoundingBoxHierarchy& operator=(const BoundingBoxHierarchy&) = delete;

    // The CPU build (BuildHierarchy), then the upload. False when the upload
    // fails (no device); the CPU side is kept either way.
    bool Build(const TessarineResource::ObjectLayer* layer, const Core::Matrix44& transform);
    // Triangulates, splits and threads the links; no GPU work.
    void BuildHierarchy(const TessarineResource::ObjectLayer* layer, const Core::Matrix44& transform);
    // The same from plain arrays: positions (3 floats per vertex) already in
    // place, three indices per triangle; texture coordinates zero, surface 0.
    void BuildHierarchy(const float* positions, uint32_t vertexCount, const uint32_t* indices,
                        uint32_t triangleCount);
    bool Upload();

    // The buffer contents as the upload writes them.
    std::vector<GpuNode> MakeNodeRecords() const;
    std::vector<GpuNode> MakeLeafRecords() const;
    std::vector<GpuTriangle> MakeTriangleRecords() const;

    const std::vector<Node>& GetNodes() const { return m_bvhNodes; }
    const std::vector<uint32_t>& GetTriangleOrder() const { return m_triangleOrder; }
    const LayerTriangles& GetTriangles() const { return m_triangles; }
    uint32_t GetNumTriangles() const { return m_numTriangles; }

    D3D11::StructuredBuffer* GetNodeBuffer() const { return m_nodeBuffer.Get(); }
    D3D11::StructuredBuffer* GetLeafBuffer() const { return m_leafBuffer.Get(); }
    D3D11::StructuredBuffer* GetVertexBuffer() const { return m_vertexBuffer.Get(); }
    D3D11::StructuredBuffer* GetTriangleBuffer() const { return m_triangleBuffer.Get(); }
    D3D11::ConstantBuffer* GetMaterialBuffer() const { return m_materialBuffer.Get(); }

private:
    void Finish(); // split, links
    void Subdivide(); // boxes and splits
    void ThreadLinks();

    LayerTriangles m_triangles;
    std::vector<uint32_t> m_triangleOrder;
    std::vector<Node> m_bvhNodes;
    uint32_t m_numTriangles = 0;

    Core::Ref<D3D11::StructuredBuffer> m_nodeBuffer;
    Core::Ref<D3D11::StructuredBuffer> m_leafBuffer;
    Core::Ref<D3D11::StructuredBuffer> m_vertexBuffer;
    Core::Ref<D3D11::StructuredBuffer> m_triangleBuffer;
    Core::Ref<D3D11::ConstantBuffer> m_materialBuffer;
};

} // namespace Tessarine::Fwd
