#pragma once
// Orders the live particles of a system by view depth on the GPU, with no
// read-back: a counting sort into depth cells. Sort counts the live
// particles per cell, turns the counts into cell end addresses with a
// hierarchical prefix sum (ScanCellCounts), writes the draw arguments
// (live count, 1, 0, 0) and every live particle's index into its cell's
// range of the cell index buffer. Cells ascend with depth: particles nearer
// than the near depth fall into cell 0, farther than the far one into the
// last cell. Renderers that fill a cell-count buffer themselves use
// ScanCellCounts alone, for any number of cells.
//
// The effect "ParticleDepthSortShader" is shared by every sorter (one
// reference each); a node type may set a replacement (m_shader).

#include "core/system/Ref.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class StructuredBuffer;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class ParticleGPUBufferSet;
class RenderContext;

class ParticleDepthSorter {
public:
    static constexpr uint32_t kDefaultCells = 4096;
    // Level buffers of the scan are filled with this before they are written.
    static constexpr uint32_t kScanMarker = 0xD15EA5EDu;

    ParticleDepthSorter();
    ~ParticleDepthSorter();
    ParticleDepthSorter(const ParticleDepthSorter&) = delete;
    ParticleDepthSorter& operator=(const ParticleDepthSorter&) = delete;

    // Sorts the set's particles by view depth over [nearDepth, farDepth]
    // (view-space units). Nothing without an effect or buffers.
    void Sort(float nearDepth, RenderContext* context, ParticleGPUBufferSet* buffers, float farDepth);
    // The counts of the buffer's first `cells` entries become inclusive
    // prefix sums in place (entry c: particles in cells 0..c).
    void ScanCellCounts(RenderContext* context, D3D11::StructuredBuffer* cellCounts, uint32_t cells);
    void ScanCellCounts(RenderContext* context, D3D11::StructuredBuffer* cellCounts)
    {
        ScanCellCounts(context, cellCounts, m_cellCount);
    }

    // The sorted indices (capacity entries, the first live-count of them
    // meaningful, then a fill counter per cell), valid until the next Sort.
    D3D11::StructuredBuffer* GetCellIndexBuffer() const { return m_cellIndices; }
    // (live count, 1, 0, 0); null before the first Sort.
    D3D11::DrawIndirectArgumentBuffer* GetDrawArguments() const { return m_drawArguments; }
    // The effect in use: the replacement when set, else the shared one
    // (taken on first use once there is a device).
    BaseShader* GetShader();

    uint32_t m_cellCount = kDefaultCells;
    BaseShader* m_shader = nullptr; // replacement, not owned; null: shared

private:
    BaseShader* m_sharedShader = nullptr; // one reference on the shared effect
    D3D11::StructuredBuffer* m_cellIndices = nullptr; // borrowed, kept until the next Sort
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_drawArguments;
};

} // namespace Tessarine::Fwd
