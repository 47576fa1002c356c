// The most items a node may size its storage buffers for: within the memory
// budget over all of an item's buffers, and within one storage-buffer view
// for its widest buffer, whichever is fewer, and which of the two set it.
#include "d3d11/BufferLimits.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace Tessarine;

TEST(BufferLimitsTest, TheFewerItemsOfTheBudgetAndTheViewAreTheMost)
{
    constexpr uint64_t kMiB = uint64_t(1) << 20;
    using Bound = D3D11::ItemLimit::Bound;
    const struct {
        const char* what;
        uint64_t bytesPerItem, widestElement, budget, view;
        uint64_t most;
        Bound bound;
    } cases[] = {
            // A particle system (176 bytes a particle, 64 bytes its widest
            // element): the budget holds 3,050,402 particles, a 128 MB view
            // 2,097,152 of the widest; a 1 GB view leaves the budget.
            {"particles, 128 MB view", 176, 64, 512 * kMiB, 128 * kMiB, 2097152, Bound::kView},
            {"particles, 1 GB view", 176, 64, 512 * kMiB, 1024 * kMiB, 3050402, Bound::kBudget},
            // The point renderer's record alone: 158,620,904 bytes at the
            // budget's count, beyond a 128 MB view.
            {"point records", 176, 52, 512 * kMiB, 128 * kMiB, 2581110, Bound::kView},
            // A meshing grid: 128 bytes a cell, a 24-byte triangle list.
            {"meshing grid", 128, 24, 512 * kMiB, 128 * kMiB, 4194304, Bound::kBudget},
            {"meshing grid, 64 MB view", 128, 24, 512 * kMiB, 64 * kMiB, 2796202, Bound::kView},
            // No storage buffer: the budget alone.
            {"targets only", 16, 0, 512 * kMiB, 128 * kMiB, 33554432, Bound::kBudget},
            // Exactly at the view: still bindable.
            {"view exactly", 1, 16, 512 * kMiB, 16 * 1000, 1000, Bound::kView},
            // Items smaller than both limits need: at most 2^32 - 1.
            {"tiny items", 0, 0, 512 * kMiB, 128 * kMiB, UINT32_MAX, Bound::kNone},
            {"one byte in a huge budget", 1, 1, uint64_t(1) << 40, uint64_t(1) << 40, UINT32_MAX, Bound::kNone},
            // An element wider than the view: nothing fits.
            {"element wider than the view", 16, 256, 512 * kMiB, 128, 0, Bound::kView},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const D3D11::ItemLimit limit = D3D11::MostItems(c.bytesPerItem, c.widestElement, c.budget, c.view);
        EXPECT_EQ(limit.m_most, c.most);
        EXPECT_EQ(limit.m_bound, c.bound);
        EXPECT_LE(limit.m_most * c.bytesPerItem, c.budget);
        EXPECT_LE(limit.m_most * c.widestElement, c.view);
    }
}

TEST(BufferLimitsTest, TheLimitSaysWhichBoundItAndWithoutADeviceTheLeastViewHolds)
{
    constexpr uint64_t kMiB = uint64_t(1) << 20;
    EXPECT_EQ(D3D11::MostItems(176, 64, 512 * kMiB, 1024 * kMiB).Describe(), "the 512 MB budget");
    EXPECT_EQ(D3D11::MostItems(176, 64, 512 * kMiB, 128 * kMiB).Describe(),
              "the 134217728 bytes a storage buffer view binds on this device");
    EXPECT_EQ(D3D11::MostItems(0, 0, 512 * kMiB, 128 * kMiB).Describe(), "");
    // No render device in this program: the view every platform binds.
    EXPECT_EQ(D3D11::GetMaxStorageBufferView(), D3D11::kLeastStorageBufferView);
    EXPECT_EQ(D3D11::MostItemsOnDevice(176, 64).m_most, 2097152u);
}
