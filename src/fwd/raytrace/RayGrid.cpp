/*
 * Turns triangles, taken from an object layer or from plain arrays, into GPU buffers and then has
 * a cell grid built over them through an effect. Both Build overloads fill the triangle set and
 * the bounds, then end in Upload, which makes the buffers. GenerateRayGrid works from that stored
 * state, so it needs a Build that gave triangles and an effect set beforehand.
 */
#include "fwd/raytrace/RayGrid.h"

#include "core/system/LogMessage.h"
#include "d3d11/ConstantBuffer.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "resource/ObjectLayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Tessarine::Fwd {

namespace {

constexpr const char* kRayGridSource = "RayGrid";
// Added on both sides of each axis, so a flat box still has a size to divide by: zero extent
// becomes 0.1, a scale of 10.
constexpr float kGridMargin = 0.05f;
namespace OC = ObjectCompute;

uint32_t RayGridPowerOfTwoAtLeast(uint32_t n)
{
    // 5 gives 8, and 0 gives 1. The cap at 2^31 ends the loop before the shift could wrap to zero.
    uint32_t p = 1;
    while (p < n && p < 0x80000000u) p <<= 1;
    return p;
}

} // namespace

RayGrid::RayGrid() = default;

RayGrid::~RayGrid() = default;

void RayGrid::SetEffect(BaseShader* effect)
{
    m_effect = Core::Ref<BaseShader>::Share(effect);
}

bool RayGrid::Build(const TessarineResource::ObjectLayer* layer, const Core::Matrix44& transform)
{
    m_triangles.Triangulate(layer, transform, kRayGridSource);
    for (int a = 0; a < 3; ++a) {
        m_boundsMin[a] = layer ? layer->m_boundsMin[a] : 0.0f;
        m_boundsMax[a] = layer ? layer->m_boundsMax[a] : 0.0f;
    }
    return Upload();
}

bool RayGrid::Build(const float* positions, uint32_t vertexCount, const uint32_t* indices, uint32_t triangleCount)
{
    m_triangles.Assign(positions, vertexCount, indices, triangleCount, kRayGridSource);
    for (int a = 0; a < 3; ++a) {
        // The first vertex seeds the box, so the loop below only has to widen it; without vertices
        // it collapses to the origin.
        m_boundsMin[a] = vertexCount ? positions[a] : 0.0f;
        m_boundsMax[a] = vertexCount ? positions[a] : 0.0f;
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
        for (int a = 0; a < 3; ++a) {
            m_boundsMin[a] = std::min(m_boundsMin[a], positions[v * 3 + a]);
            m_boundsMax[a] = std::max(m_boundsMax[a], positions[v * 3 + a]);
        }
    return Upload();
}

bool RayGrid::Upload()
{
    m_vertexBuffer.Reset();
    m_triangleBuffer.Reset();
    m_materialBuffer.Reset();
    std::vector<LayerTriangles::GpuTriangle> triangles(m_triangles.Count());
    for (uint32_t t = 0; t < m_triangles.Count(); ++t) triangles[t] = m_triangles.MakeRecord(t);
    const std::vector<LayerTriangles::GpuVertex> vertices = m_triangles.MakeVertexRecords();
    m_triangleBuffer.Reset(OC::Make(uint32_t(triangles.size()), sizeof(LayerTriangles::GpuTriangle), triangles.data()));
    m_vertexBuffer.Reset(OC::Make(uint32_t(vertices.size()), sizeof(LayerTriangles::GpuVertex), vertices.data()));
    m_materialBuffer.Reset(m_triangles.MakeMaterialBuffer());
    // A missing triangle or vertex buffer counts as failure only when there were records to put in
    // it; the material buffer is required even for an empty set.
    return m_materialBuffer && (m_triangleBuffer || triangles.empty()) && (m_vertexBuffer || vertices.empty());
}

void RayGrid::GenerateRayGrid(RenderContext* context)
{
    BaseShader* e = m_effect.Get();
    if (!e) return;
    m_cells.GiveBack();
    const uint32_t count = m_triangles.Count();
    if (count == 0 || !m_triangleBuffer) return;

    // The grown box onto [0, 1]^3: subtract its minimum, divide by its size.
    m_gridTransform.SetIdentity();
    for (int a = 0; a < 3; ++a) {
        const float lo = m_boundsMin[a] - kGridMargin, size = m_boundsMax[a] - m_boundsMin[a] + 2.0f * kGridMargin;
        m_gridTransform.m[a][a] = 1.0f / size;
        // The offset sits in row 3, as for row vectors: with lo = -2 and size 4, x = 0 maps to
        // 0.5.
        m_gridTransform.m[3][a] = -lo / size;
    }
    // Computed in 64 bits so that the check below sees the true product: 1000 triangles round up
    // to 1024, giving 16384 indices and 98304 for the sixfold size.
    const uint64_t capacity = 16ull * RayGridPowerOfTwoAtLeast(count);
    TESS_GUARD_VOID(capacity * 6 <= OC::kMaxElements, Error, kRayGridSource, "capacity", "too many triangles for a ray grid: " << count);
    m_indexCapacity = uint32_t(capacity);
    if (D3D11::ShaderParam* p = e->GetVariableByName("MaterialBuffer")) p->SetConstantBuffer(m_materialBuffer.Get());
    m_cells.Construct(e, context, m_triangleBuffer.Get(), count, m_gridTransform, kResolution, m_indexCapacity,
                      m_indexCapacity * 6);
}

} // namespace Tessarine::Fwd
