/*
 * Sorts triangles into the cells of a cubic grid on the GPU, using a pyramid of counts to give
 * each cell its own range in one index buffer. Construct counts triangles per cell, sums the
 * counts up to a single top cell, works first slots back down, fills the indices and then derives
 * an optimised form. Each stage reads what the one before wrote, so their order is fixed. The
 * resulting buffers are borrowed and stay with the object until GiveBack or the next Construct.
 */
#include "fwd/raytrace/HistopyramidCells.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "platform/gpu/Context.h"

namespace Tessarine::Fwd {

namespace {

constexpr const char* kHistopyramidCellsSource = "HistopyramidCells";
namespace OC = ObjectCompute;

} // namespace

// Sums the cells of all levels, halving the edge down to 1: a resolution of 4 gives 64 + 8 + 1 =
// 73.
uint32_t HistopyramidCells::PyramidCells(uint32_t resolution)
{
    uint32_t cells = 0;
    for (uint32_t s = resolution; s >= 1; s >>= 1) cells += s * s * s;
    return cells;
}

// Nulls each member after returning it, so a second call cannot return the same buffer twice.
void HistopyramidCells::GiveBack()
{
    for (D3D11::StructuredBuffer** b : {&m_pyramid, &m_offsets, &m_occupancy, &m_indices, &m_optimisedOccupancy,
                                        &m_optimisedIndices}) {
        OC::GiveBack(*b);
        *b = nullptr;
    }
}

bool HistopyramidCells::Construct(BaseShader* e, RenderContext* context, D3D11::StructuredBuffer* triangles,
                                  uint32_t count, const Core::Matrix44& gridTransform, uint32_t resolution,
                                  uint32_t indexCapacity, uint32_t optimisedIndexCapacity)
{
    // Runs before the arguments are checked, so a rejected call also leaves the object without its
    // earlier buffers.
    GiveBack();
    TESS_GUARD_FALSE(e && triangles && count > 0, Warning, kHistopyramidCellsSource, "triangles", "no triangles to sort into cells");
    // A power of two halves exactly down to 1, which the pyramid needs, and a minimum of 4 fills
    // at least one 4 x 4 x 4 group.
    const bool powerOfTwo = resolution >= 4 && resolution <= 256 && (resolution & (resolution - 1)) == 0;
    TESS_GUARD_FALSE(powerOfTwo, Error, kHistopyramidCellsSource, "resolution", "grid resolution " << resolution << " is not a power of two from 4 to 256");
    // At the largest resolution, 256, this is 16,777,216 cells, and six times that is 100,663,296,
    // so neither product overflows 32 bits.
    const uint32_t cells = resolution * resolution * resolution;
    TESS_GUARD_FALSE(indexCapacity <= OC::kMaxElements && optimisedIndexCapacity <= 0x10000000u && cells * 6 <= 0x10000000u,
                     Error, kHistopyramidCellsSource, "capacity", "grid capacity out of range: " << indexCapacity);
    uint32_t levels = 0;
    // A resolution of 4 has three levels, with edges 4, 2 and 1.
    for (uint32_t s = resolution; s >= 1; s >>= 1) ++levels;
    const uint32_t pyramidCells = PyramidCells(resolution);

    OC::Bind(e, "TRIANGLEBUFFER", triangles);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("GRIDTRANSFORM")) p->SetMatrix(gridTransform);
    for (const char* s : {"GRIDWIDTH", "GRIDHEIGHT", "GRIDDEPTH", "BASEGRIDWIDTH"}) OC::BindUInt(e, s, resolution);
    const float gridSize[3] = {float(resolution), float(resolution), float(resolution)};
    const float inverseSize[3] = {1.0f / float(resolution), 1.0f / float(resolution), 1.0f / float(resolution)};
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("GRIDSIZE")) p->SetFloat3(gridSize);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("INVGRIDSIZE")) p->SetFloat3(inverseSize);
    OC::BindUInt(e, "SLICEOFFSET", 0);
    OC::BindUInt(e, "INDEXCAPACITY", indexCapacity);

    // Counts.
    D3D11::StructuredBuffer* counts = OC::Borrow(cells, 4);
    // Counts and first slots of all levels share one buffer each, hence pyramidCells rather than
    // cells.
    m_pyramid = OC::Borrow(pyramidCells, 4);
    m_offsets = OC::Borrow(pyramidCells, 4);
    m_occupancy = OC::Borrow(cells, 4);
    m_indices = OC::Borrow(indexCapacity, 4);
    m_optimisedOccupancy = OC::Borrow(cells * 6, 4);
    m_optimisedIndices = OC::Borrow(optimisedIndexCapacity, 4);
    // All or nothing: on failure the local buffer and the members go back, leaving every member
    // null.
    if (!counts || !m_pyramid || !m_offsets || !m_occupancy || !m_indices || !m_optimisedOccupancy || !m_optimisedIndices) {
        OC::GiveBack(counts);
        GiveBack();
        TESS_LOG(2, kHistopyramidCellsSource, "buffers") << "the grid's cell buffers could not be borrowed";
        return false;
    }
    // Borrowed buffers can hold old contents, and the passes below count up from zero.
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
    // Level 0 is already done. At resolution 8 the levels 1, 2 and 3 have edges 4, 2 and 1 and run
    // 64, 8 and 1 elements.
    for (uint32_t level = 1; level < levels; ++level) {
        const uint32_t size = resolution >> level;
        for (const char* s : {"GRIDWIDTH", "GRIDHEIGHT", "GRIDDEPTH"}) OC::BindUInt(e, s, size);
        OC::BindUInt(e, "PYRAMIDLEVEL", level);
        OC::Bind(e, "RWCELLCOUNTBUFFER", m_pyramid);
        OC::Run(e, "HistopyramidCountDown", size * size * size, context);
    }
    OC::Bind(e, "CELLCOUNTBUFFER", m_pyramid);
    // Tests before decrementing, so the unsigned level ends at 0 without wrapping: three levels
    // run as 2, 1, 0. A level needs the offsets of the coarser one, so the order cannot be turned
    // round.
    for (uint32_t level = levels; level-- > 0;) {
        const uint32_t size = resolution >> level;
        for (const char* s : {"GRIDWIDTH", "GRIDHEIGHT", "GRIDDEPTH"}) OC::BindUInt(e, s, size);
        OC::BindUInt(e, "PYRAMIDLEVEL", level);
        OC::Bind(e, "RWCELLOFFSETTEXTURE", m_offsets);
        OC::Run(e, "HistopyramidCountUp", size * size * size, context);
    }

    // Fill, then the optimised form.
    for (const char* s : {"GRIDWIDTH", "GRIDHEIGHT", "GRIDDEPTH"}) OC::BindUInt(e, s, resolution);
    OC::Bind(e, "CELLOFFSETTEXTURE", m_offsets);
    OC::Bind(e, "RWCELLOCCUPYCOUNTBUFFER", m_occupancy);
    OC::Bind(e, "RWCELLINDEXBUFFER", m_indices);
    // Runs once per triangle like the counting pass, and needs the finished offsets to know where
    // each cell's indices begin.
    OC::Run(e, "FillCellIndices", count, context);
    OC::Bind(e, "CELLOCCUPYCOUNTBUFFER", m_occupancy);
    OC::Bind(e, "CELLINDEXBUFFER", m_indices);
    // Optional: without this technique the optimised buffers stay zeroed and Construct still
    // succeeds.
    if (OC::HasTechnique(e, "OptimiseTriangleCells") && e->SetTechnique(e->GetTechnique("OptimiseTriangleCells"))) {
        // 4 x 4 x 4 threads a group, one per cell.
        OC::Bind(e, "RWOPTIMISEDCELLOCCUPYCOUNTBUFFER", m_optimisedOccupancy);
        OC::Bind(e, "RWOPTIMISEDCELLINDEXBUFFER", m_optimisedIndices);
        // Divides exactly, as the resolution is a power of two of at least 4: 64 gives 16 groups
        // each way.
        const uint32_t groups = resolution / 4;
        // Without a render context the passes are run by hand on the device's own context; with
        // neither, nothing is dispatched.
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
    // Clears the read bindings before counts goes back, so the effect does not keep a buffer that
    // may be lent out again.
    for (const char* s : {"TRIANGLECOUNTBUFFER", "CELLCOUNTBUFFER", "CELLOFFSETTEXTURE", "CELLOCCUPYCOUNTBUFFER",
                          "CELLINDEXBUFFER"})
        OC::Bind(e, s, nullptr);
    // Only the counts are temporary; the six member buffers are the result and stay borrowed.
    OC::GiveBack(counts);
    return true;
}

} // namespace Tessarine::Fwd
