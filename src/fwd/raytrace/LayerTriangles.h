#pragma once
// The triangles of one object layer as ray-tracing structures take them:
// positions moved by a transform (row vector times matrix), polygons split
// into fans (i0, ik-1, ik), per-triangle texture coordinates and an index
// into the layer's distinct surfaces (in order of first appearance). Also
// the 80-byte triangle records, 24-byte vertex records and the material
// constant buffer those structures upload.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tessarine::Core {
struct Matrix44;
}
namespace Tessarine::D3D11 {
class ConstantBuffer;
}
namespace Tessarine::TessarineResource {
class ObjectLayer;
class SubMaterial;
} // namespace Tessarine::TessarineResource

namespace Tessarine::Fwd {

struct LayerTriangles {
    // The 80-byte element of a triangle buffer.
    struct GpuTriangle {
        float m_v0[3];
        float m_e1[3];
        float m_e2[3];
        float m_normal[3]; // normalise(normalise(e1) x normalise(e2)); zero stays zero
        float m_uv[3][2];
        uint32_t m_surfaceIndex;
        int32_t m_leafIndex;
    };
    // The 24-byte element of a vertex buffer: moved position, stored normal.
    struct GpuVertex {
        float m_position[3];
        float m_normal[3];
    };
    static constexpr uint32_t kMaxMaterialRecords = 32;
    static constexpr uint32_t kMaterialBufferSize = 4608;

    // Polygons of fewer than three corners give none; polygons naming
    // corners or points the layer lacks are left out with one record.
    void Triangulate(const TessarineResource::ObjectLayer* layer, const Core::Matrix44& transform, const char* source);
    // Positions already in place, three indices per triangle; texture
    // coordinates zero, one surface. Triangles naming missing vertices are
    // left out with a record.
    void Assign(const float* positions, uint32_t vertexCount, const uint32_t* indices, uint32_t triangleCount,
                const char* source);

    uint32_t Count() const { return uint32_t(m_indices.size() / 3); }
    const float* Corner(uint32_t triangle, int j) const { return &m_positions[size_t(m_indices[triangle * 3 + j]) * 3]; }
    // The record of a triangle; leaf index -1.
    GpuTriangle MakeRecord(uint32_t triangle) const;
    std::vector<GpuVertex> MakeVertexRecords() const;
    // The 4,608 bytes of the material buffer: the material records (144
    // bytes each) of the first 32 surfaces in surface-index order, zero for
    // the rest and for polygons without a surface.
    std::vector<uint8_t> MakeMaterialRecords() const;
    // A constant buffer of those bytes; null on failure.
    D3D11::ConstantBuffer* MakeMaterialBuffer() const;

    std::vector<float> m_positions;     // 3 per vertex
    std::vector<float> m_vertexNormals; // 3 per vertex; empty: all zero
    std::vector<uint32_t> m_indices;    // 3 per triangle
    std::vector<float> m_uvs;           // 6 per triangle; empty: all zero
    std::vector<uint32_t> m_surfaceIndices; // empty: all surface 0
    std::vector<const TessarineResource::SubMaterial*> m_surfaces;
};

} // namespace Tessarine::Fwd
