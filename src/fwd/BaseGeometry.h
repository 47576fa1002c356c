#pragma once
// A drawable mesh whose vertex streams live in structured buffers (float4
// per vertex; indices as uint), read by vertex index in the shaders: no
// input layout is involved. The geometry does not own its buffers.

#include "platform/gpu/GpuTypes.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

struct ObjectGeometryState;

class BaseGeometry {
public:
    // Vertices drawn: the index count with an index buffer, else the vertex count.
    uint32_t GetDrawCount() const { return m_indices ? m_indexCount : m_vertexCount; }
    uint32_t GetPrimitiveCount() const;
    // Puts the streams into the object geometry state the shaders read.
    void SetInto(ObjectGeometryState& state) const;
    // One draw of the bound technique pass, without an input layout.
    void Draw() const;

    D3D11::StructuredBuffer* m_positions = nullptr;
    D3D11::StructuredBuffer* m_normals = nullptr;
    D3D11::StructuredBuffer* m_uvs = nullptr;
    D3D11::StructuredBuffer* m_colours = nullptr;
    D3D11::StructuredBuffer* m_indices = nullptr;
    uint32_t m_vertexCount = 0;
    uint32_t m_indexCount = 0;
    Platform::Gpu::PrimitiveTopology m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    // Local bounds: minimum corner, then maximum corner.
    float m_bounds[6] = {-1, -1, -1, 1, 1, 1};
};

} // namespace Tessarine::Fwd
