/*
 * Draws a mesh without vertex or index buffers bound: SetInto hands the structured buffers to the
 * shared geometry state, then Draw issues a plain non-indexed draw and the shaders fetch by vertex
 * number. SetInto therefore has to come before the pass is bound and Draw is called.
 */
#include "fwd/BaseGeometry.h"

#include "d3d11/RenderDevice.h"
#include "fwd/ObjectGeometryState.h"
#include "platform/gpu/Context.h"

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

uint32_t BaseGeometry::GetPrimitiveCount() const
{
    const uint32_t n = GetDrawCount();
    switch (m_topology) {
    case Gpu::PRIMITIVE_TOPOLOGY_POINTLIST: return n;
    // Integer division drops an incomplete primitive: 7 line-list vertices give 3 lines.
    case Gpu::PRIMITIVE_TOPOLOGY_LINELIST: return n / 2;
    case Gpu::PRIMITIVE_TOPOLOGY_LINESTRIP: return n > 1 ? n - 1 : 0;
    case Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST: return n / 3;
    // A strip shares two vertices between neighbours, so 5 vertices give 3 triangles. The guard
    // keeps 0 or 1 from wrapping around as unsigned.
    case Gpu::PRIMITIVE_TOPOLOGY_TRIANGLESTRIP: return n > 2 ? n - 2 : 0;
    default: return 0;
    }
}

void BaseGeometry::SetInto(ObjectGeometryState& state) const
{
    state.m_objectPositionBuffer = m_positions;
    state.m_normalBuffer = m_normals;
    state.m_uvBuffers[0] = m_uvs;
    state.m_colourBuffer = m_colours;
    state.m_indexBuffer = m_indices;
    state.m_hasVertexNormals = m_normals != nullptr;
    state.m_hasVertexUVs = m_uvs != nullptr;
}

void BaseGeometry::Draw() const
{
    Gpu::Context* context = D3D11::RenderDevice::GetGpuContext();
    if (!context || GetDrawCount() == 0) return;
    context->IASetInputLayout(nullptr);
    context->IASetPrimitiveTopology(m_topology);
    context->Draw(GetDrawCount(), 0);
}

} // namespace Tessarine::Fwd
