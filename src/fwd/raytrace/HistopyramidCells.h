#pragma once
// Triangles sorted into the cells of a uniform grid on the GPU with a
// histopyramid, by an effect holding "RenderTriangleCounts",
// "RenderHistopyramidCellCounts", "HistopyramidCountDown",
// "HistopyramidCountUp", "FillCellIndices" and "OptimiseTriangleCells" (the
// engine's own in "RayGridShader.fx"); a missing technique skips its step.
// Shared by the ray grid and the scene grid. The cell buffers are borrowed
// from the render-target cache and kept until the next construction.

#include "core/math/Matrix44.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;

class HistopyramidCells {
public:
    HistopyramidCells() = default;
    ~HistopyramidCells() { GiveBack(); }
    HistopyramidCells(const HistopyramidCells&) = delete;
    HistopyramidCells& operator=(const HistopyramidCells&) = delete;

    // Cells of every pyramid level of an R^3 grid together, finest first.
    static uint32_t PyramidCells(uint32_t resolution);

    // Sorts the triangles of the buffer (80-byte records) into R^3 cells of
    // the grid the transform maps onto [0, 1]^3 (R a power of two, 4 to 256).
    // The effect's other parameters (TRIANGLEBUFFER, GRIDTRANSFORM, sizes)
    // are set here. False when R or a capacity is out of range or a buffer
    // can not be borrowed (with a record).
    bool Construct(BaseShader* effect, RenderContext* context, D3D11::StructuredBuffer* triangles, uint32_t count,
                   const Core::Matrix44& gridTransform, uint32_t resolution, uint32_t indexCapacity,
                   uint32_t optimisedIndexCapacity);
    void GiveBack();

    D3D11::StructuredBuffer* m_pyramid = nullptr;            // counts per level
    D3D11::StructuredBuffer* m_offsets = nullptr;            // first slots per level
    D3D11::StructuredBuffer* m_occupancy = nullptr;          // triangles per cell
    D3D11::StructuredBuffer* m_indices = nullptr;            // each cell's triangles at its first slot
    D3D11::StructuredBuffer* m_optimisedOccupancy = nullptr; // 6 words a cell
    D3D11::StructuredBuffer* m_optimisedIndices = nullptr;   // each cell's list ascending
};

} // namespace Tessarine::Fwd
