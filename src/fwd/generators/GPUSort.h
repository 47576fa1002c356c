#pragma once
// Groups a GPU buffer of (key, value) pairs by cell, entirely on the GPU:
// the cell of a pair is its key shifted right by the cell shift, and the
// result holds all pairs of cell 0, then all of cell 1, and so on (pairs of
// one cell in no particular order). A counting sort in one distribution
// pass: count the pairs per cell, turn the counts into cell end offsets
// with a scan over at most three levels of 64-count groups, and scatter.
//
// Pairs whose key is kEmptyKey are dropped; so are pairs whose cell is not
// below the cell count (a data fault: counted, and reported once per sort
// in a log record). The result entries after the last kept pair hold
// kEmptyKey. A cell count the scan cannot handle (not a multiple of 64 at
// every level but the coarsest, which must hold at most 64 counts) is
// refused by SetCellCount.
//
// Used by the image generators and by the 2D Voronoi post effect; the user
// holds one object by value. Main thread only.

#include "core/system/Ref.h"
#include "fwd/familybase/ObjectComputePass.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class BaseShader;
class RenderContext;

class GPUSort {
public:
    static constexpr const char* kEffectName = "GPUSortShader.fx";
    static constexpr uint32_t kEmptyKey = 0xFFFFFFFFu;
    static constexpr uint32_t kGroupSize = 64;
    static constexpr uint32_t kDefaultCellCount = 16384;
    static constexpr uint32_t kDefaultCellShift = 4;

    // The structured-buffer record of the input and of the result.
    struct KeyValue {
        uint32_t m_key;
        uint32_t m_value;
    };

    GPUSort();
    ~GPUSort();
    GPUSort(const GPUSort&) = delete;
    GPUSort& operator=(const GPUSort&) = delete;

    // True when the scan can handle the count (see above).
    static bool IsValidCellCount(uint32_t cellCount);
    // False (with a record) and the count unchanged when it is not valid.
    bool SetCellCount(uint32_t cellCount);
    uint32_t GetCellCount() const { return m_cellCount; }
    // Shifts above 31 are taken as 31.
    void SetCellShift(uint32_t shift) { m_cellShift = shift > 31 ? 31 : shift; }
    uint32_t GetCellShift() const { return m_cellShift; }

    // The grouped pairs of the input (element size 8, at least one
    // element), borrowed from the render-target cache with the input's
    // element count and size: the caller gives it back to the cache when
    // done. Null without the effect or a fitting input. The input is not
    // changed.
    D3D11::StructuredBuffer* Sort(RenderContext* context, D3D11::StructuredBuffer* input);

    // The number of pairs the last Sort dropped because their cell was out
    // of range, read back from the GPU (a non-zero count is logged). Without
    // `wait`, 0 when the GPU has not finished; Sort itself looks without
    // waiting, at the start of the next sort, so that no frame stalls.
    uint32_t CollectDroppedCount(bool wait);

    BaseShader* m_currentShader = nullptr; // the shared effect unless a user sets another

private:
    BaseShader* m_effect = nullptr; // one reference on the shared effect
    uint32_t m_cellCount = kDefaultCellCount;
    uint32_t m_cellShift = kDefaultCellShift;
    Core::Ref<D3D11::StructuredBuffer> m_droppedCopy; // CPU-readable; holds the last sort's count
    bool m_droppedPending = false;
};

} // namespace Tessarine::Fwd
