#include "fwd/raytrace/RayGrid.h"

#include "core/system/LogMessage.h"
#include "d3d11/ConstantBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/objects/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "platform/gpu/Context.h"
#include "resource/ObjectLayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Tessarine::Fwd {

namespace {

constexpr const char* kSource = "RayGrid";
constexpr float kGridMargin = 0.05f;
namespace OC = ObjectCompute;

uint32_t RayGridPowerOfTwoAtLeast(uint32_t n)
{
    uint32_t p = 1;
    while (p < n && p < 0x80000000u) p <<= 1;
    return p;
}

} // namespace

RayGrid::RayGrid() = default;

RayGrid::~RayGrid()
{
    GiveBackCells();
}

void RayGrid::SetEffect(BaseShader* effect)
{
    m_effect = Core::Ref<BaseShader>::Share(effect);
}

bool RayGrid::Build(const TessarineResource::ObjectLayer* layer, const Core::Matrix44& transform)
{
    m_triangles.Triangulate(layer, transform, kSource);
    for (int a = 0; a < 3; ++a) {
        m_boundsMin[a] = layer ? layer->m_boundsMin[a] : 0.0f;
        m_boundsMax[a] = layer ? layer->m_boundsMax[a] : 0.0f;
    }
    return Upload();
}

bool RayGrid::Build(const float* positions, uint32_t vertexCount, const uint32_t* indices, uint32_t triangleCount)
{
    m_triangles.Assign(positions, vertexCount, indices, triangleCount, kSource);
    for (int a = 0; a < 3; ++a) {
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
    return m_materialBuffer && (m_triangleBuffer || triangles.empty()) && (m_vertexBuffer || vertices.empty());
}

void RayGrid::GiveBackCells()
{
    for (D3D11::StructuredBuffer** b : {&m_pyramid, &m_offsets, &m_occupancy, &m_indices, &m_optimisedOccupancy,
                                        &m_optimisedIndices}) {
        OC::GiveBack(*b);
        *b = nullptr;
    }
}

void RayGrid::GenerateRayGrid(RenderContext* context)
{
    BaseShader* e = m_effect.Get();
    if (!e) return;
    GiveBackCells();
    const uint32_t count = m_triangles.Count();
    if (count == 0 || !m_triangleBuffer) return;

    // The grown box onto [0, 1]^3: subtract its minimum, divide by its size.
    m_gridTransform.SetIdentity();
    for (int a = 0; a < 3; ++a) {
        const float lo = m_boundsMin[a] - kGridMargin, size = m_boundsMax[a] - m_boundsMin[a] + 2.0f * kGridMargin;
        m_gridTransform.m[a][a] = 1.0f / size;
        m_gridTransform.m[3][a] = -lo / size;
    }
    const uint64_t capacity = 16ull * RayGridPowerOfTwoAtLeast(count);
    TESS_GUARD_VOID(capacity <= OC::kMaxElements, Error, kSource, "capacity", "too many triangles for a ray grid: " << count);
    m_indexCapacity = uint32_t(capacity);
    const uint32_t cells = kResolution * kResolution * kResolution;

    OC::Bind(e, "TRIANGLEBUFFER", m_triangleBuffer.Get());
    if (D3D11::ShaderParam* p = e->GetVariableByName("MaterialBuffer")) p->SetConstantBuffer(m_materialBuffer.Get());
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("GRIDTRANSFORM")) p->SetMatrix(m_gridTransform);
    for (const char* s : {"GRIDWIDTH", "GRIDHEIGHT", "GRIDDEPTH", "BASEGRIDWIDTH"}) OC::BindUInt(e, s, kResolution);
    const float gridSize[3] = {float(kResolution), float(kResolution), float(kResolution)};
    const float inverseSize[3] = {1.0f / kResolution, 1.0f / kResolution, 1.0f / kResolution};
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("GRIDSIZE")) p->SetFloat3(gridSize);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("INVGRIDSIZE")) p->SetFloat3(inverseSize);
    OC::BindUInt(e, "SLICEOFFSET", 0);
    OC::BindUInt(e, "INDEXCAPACITY", m_indexCapacity);

    // Counts.
    D3D11::StructuredBuffer* counts = OC::Borrow(cells, 4);
    m_pyramid = OC::Borrow(kPyramidCells, 4);
    m_offsets = OC::Borrow(kPyramidCells, 4);
    m_occupancy = OC::Borrow(cells, 4);
    m_indices = OC::Borrow(m_indexCapacity, 4);
    m_optimisedOccupancy = OC::Borrow(cells * 6, 4);
    m_optimisedIndices = OC::Borrow(m_indexCapacity * 6, 4);
    if (!counts || !m_pyramid || !m_offsets || !m_occupancy || !m_indices || !m_optimisedOccupancy || !m_optimisedIndices) {
        OC::GiveBack(counts);
        GiveBackCells();
        return;
    }
    for (D3D11::StructuredBuffer* b : {counts, m_pyramid, m_offsets, m_occupancy, m_indices, m_optimisedOccupancy,
                                       m_optimisedIndices})
        b->ClearUnorderedAccessView(0);
    OC::Bind(e, "RWTRIANGLECOUNTBUFFER", counts);
    OC::Run(e, "RenderTriangleCounts", count, context);
    OC::Bind(e, "TRIANGLECOUNTBUFFER", counts);

    // The pyramid: the finest level from the counts, each coarser one from
    // the level below, then first slots from the top down.
    OC::Bind(e, "RWCELLCOUNTBUFFER", m_pyramid);
    OC::Run(e, "RenderHistopyramidCellCounts", cells, context);
    for (uint32_t level = 1; level < kLevels; ++level) {
        const uint32_t size = kResolution >> level;
        for (const char* s : {"GRIDWIDTH", "GRIDHEIGHT", "GRIDDEPTH"}) OC::BindUInt(e, s, size);
        OC::BindUInt(e, "PYRAMIDLEVEL", level);
        OC::Bind(e, "RWCELLCOUNTBUFFER", m_pyramid);
        OC::Run(e, "HistopyramidCountDown", size * size * size, context);
    }
    OC::Bind(e, "CELLCOUNTBUFFER", m_pyramid);
    for (uint32_t level = kLevels; level-- > 0;) {
        const uint32_t size = kResolution >> level;
        for (const char* s : {"GRIDWIDTH", "GRIDHEIGHT", "GRIDDEPTH"}) OC::BindUInt(e, s, size);
        OC::BindUInt(e, "PYRAMIDLEVEL", level);
        OC::Bind(e, "RWCELLOFFSETTEXTURE", m_offsets);
        OC::Run(e, "HistopyramidCountUp", size * size * size, context);
    }

    // Fill, then the optimised form.
    for (const char* s : {"GRIDWIDTH", "GRIDHEIGHT", "GRIDDEPTH"}) OC::BindUInt(e, s, kResolution);
    OC::Bind(e, "CELLOFFSETTEXTURE", m_offsets);
    OC::Bind(e, "RWCELLOCCUPYCOUNTBUFFER", m_occupancy);
    OC::Bind(e, "RWCELLINDEXBUFFER", m_indices);
    OC::Run(e, "FillCellIndices", count, context);
    OC::Bind(e, "CELLOCCUPYCOUNTBUFFER", m_occupancy);
    OC::Bind(e, "CELLINDEXBUFFER", m_indices);
    if (OC::HasTechnique(e, "OptimiseTriangleCells") && e->SetTechnique(e->GetTechnique("OptimiseTriangleCells"))) {
        // 4 x 4 x 4 threads a group, one per cell.
        OC::Bind(e, "RWOPTIMISEDCELLOCCUPYCOUNTBUFFER", m_optimisedOccupancy);
        OC::Bind(e, "RWOPTIMISEDCELLINDEXBUFFER", m_optimisedIndices);
        const uint32_t groups = kResolution / 4;
        if (context) {
            e->DispatchAllPasses(*context, groups, groups, groups);
        } else if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
            const uint32_t passes = e->Begin();
            for (uint32_t i = 0; i < passes && e->BeginPass(i); ++i) {
                gpu->Dispatch(groups, groups, groups);
                e->EndPass();
            }
            e->End();
        }
        OC::Bind(e, "RWOPTIMISEDCELLOCCUPYCOUNTBUFFER", nullptr);
        OC::Bind(e, "RWOPTIMISEDCELLINDEXBUFFER", nullptr);
    }
    for (const char* s : {"TRIANGLECOUNTBUFFER", "CELLCOUNTBUFFER", "CELLOFFSETTEXTURE", "CELLOCCUPYCOUNTBUFFER",
                          "CELLINDEXBUFFER"})
        OC::Bind(e, s, nullptr);
    OC::GiveBack(counts);
}

} // namespace Tessarine::Fwd
