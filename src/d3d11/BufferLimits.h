#pragma once
// What the buffers a node makes from its document's sizes may hold: all of
// them together keep within a memory budget, and each must be bindable as
// one storage-buffer view (a larger one is left unbound by the platform and
// nothing it should hold is drawn). Every count that sizes storage buffers
// (particles, grid cells, clones) is brought within both here, by one rule.

#include <cstdint>
#include <string>

namespace Tessarine::D3D11 {

// What one node's buffers may take together: 512 MB, a quarter of a 2 GB
// card and of what a software rasteriser is happy to hold in main memory.
inline constexpr uint64_t kNodeMemoryBudget = uint64_t(512) << 20;
// What the buffers of one loaded mesh (an object layer's points, corners and
// their tables) may take together where the machine's memory is not known:
// a mesh of ten million triangles fits.
inline constexpr uint64_t kMeshMemoryBudget = uint64_t(4) << 30;
// The largest storage-buffer view every device of the platform binds.
inline constexpr uint64_t kLeastStorageBufferView = uint64_t(128) << 20;

// The bytes of the largest storage-buffer view the current device binds;
// kLeastStorageBufferView without a device. A run of the player may be
// given less in TESS_TEST_STORAGE_VIEW_BYTES, so that a test's small mesh
// is treated as one too wide for a view.
uint64_t GetMaxStorageBufferView();

// The budget of one mesh: the megabytes set in TESSARINE_MESH_BUDGET_MB,
// else a quarter of the memory this process may use (the machine's, or less
// under a control group's or a resource limit; kMeshMemoryBudget when none
// is known); the bytes a test gives the player in
// TESS_TEST_MESH_BUDGET win over both.
uint64_t GetMeshMemoryBudget();

// The most items a node may size its buffers for, and which limit set it.
struct ItemLimit {
    enum Bound { kNone, kBudget, kView };
    uint64_t m_most = 0;
    Bound m_bound = kNone;
    uint64_t m_budget = 0;
    uint64_t m_view = 0;
    // "the 512 MB budget" or "the 134217728 bytes a storage buffer view
    // binds on this device"; "" for kNone.
    std::string Describe() const;
};

// Each item takes bytesPerItem of the budget over all its buffers and
// widestElement bytes of its widest storage buffer (0: none), which must fit
// one view of viewBytes. m_most is at most UINT32_MAX; kNone when neither
// limit is below that.
ItemLimit MostItems(uint64_t bytesPerItem, uint64_t widestElement, uint64_t budget, uint64_t viewBytes);
// The same with the current device's view.
ItemLimit MostItemsOnDevice(uint64_t bytesPerItem, uint64_t widestElement, uint64_t budget = kNodeMemoryBudget);

} // namespace Tessarine::D3D11
