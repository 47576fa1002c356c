/*
 * Checks a pool that hands out fixed-size slots from blocks and adds a block when the existing
 * ones are full. The tests recover each slot's place in its block by pointer arithmetic, relying
 * on the first slot of a new block being its lowest address. A log capture runs alongside, so
 * correct use must stay silent and each refused call must leave its own record.
 */
#include "core/system/MemoryPoolAllocator.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace Tessarine::Core;

namespace {

uint8_t* Bytes(void* p) { return static_cast<uint8_t*>(p); }

TEST(MemoryPoolAllocatorTest, FreshBlockIsFilledAndHandsOutItsSlotsInOrder)
{
    TessTest::LogCapture log(true);
    auto* pool = new MemoryPoolAllocator(68, 8192);
    EXPECT_EQ(pool->GetRefCount(), 1);
    uint8_t* first = Bytes(pool->Alloc());
    ASSERT_NE(first, nullptr);
    size_t filled = 0;
    // Reads the whole block through its first slot: 68 * 8192 = 557056 bytes. All of them still
    // hold the fill value after one Alloc, so neither the slot handed out nor the free ones have
    // been written to.
    for (size_t i = 0; i < 68u * 8192u; ++i) filled += first[i] == 0xBA;
    EXPECT_EQ(filled, 557056u);
    EXPECT_EQ(pool->Release(), 0);

    MemoryPoolAllocator small(16, 4);
    uint8_t* slots[4];
    for (auto& s : slots) s = Bytes(small.Alloc());
    const uint8_t* base = slots[0];
    // After slot 0 the block is used from its far end downwards: offsets 48, 32, 16.
    EXPECT_EQ(slots[1] - base, 3 * 16);
    EXPECT_EQ(slots[2] - base, 2 * 16);
    EXPECT_EQ(slots[3] - base, 1 * 16);
    EXPECT_TRUE(log.Records().empty());
}

TEST(MemoryPoolAllocatorTest, FullBlocksGrowAndFreedSlotsComeBackFirst)
{
    TessTest::LogCapture log(true);
    const uint32_t n = 4;
    MemoryPoolAllocator pool(8, n);
    std::vector<uint8_t*> first;
    for (uint32_t i = 0; i < n; ++i) first.push_back(Bytes(pool.Alloc()));
    uint8_t* firstBase = first[0];

    // The (n + 1)-th slot comes from a new block.
    uint8_t* second = Bytes(pool.Alloc());
    // The first block spans 32 bytes from firstBase, so the new slot must lie outside that range.
    EXPECT_TRUE(second < firstBase || second >= firstBase + 8 * n);

    // A slot freed in the full first block is handed out next, then the
    // second block carries on.
    pool.Free(first[2]);
    EXPECT_EQ(Bytes(pool.Alloc()), first[2]);
    uint8_t* next = Bytes(pool.Alloc());
    // The second block follows the same order as the first: slot 0, then slot 3, 24 bytes further
    // on.
    EXPECT_EQ(next - second, 3 * 8);

    // Freeing everything keeps both blocks usable.
    for (uint8_t* p : first) pool.Free(p);
    pool.Free(second);
    pool.Free(next);
    std::vector<uint8_t*> again;
    // Eight slots are exactly what the two blocks hold, so a slot lost or listed twice by the
    // frees would show up as a repeated or foreign address.
    for (uint32_t i = 0; i < 2 * n; ++i) again.push_back(Bytes(pool.Alloc()));
    for (size_t i = 0; i < again.size(); ++i)
        for (size_t j = i + 1; j < again.size(); ++j) EXPECT_NE(again[i], again[j]);
    EXPECT_TRUE(log.Records().empty());
}

TEST(MemoryPoolAllocatorTest, MisuseIsReportedAndRefused)
{
    TessTest::LogCapture log(true);
    MemoryPoolAllocator pool(32, 2);
    // The same shape as the first pool, so only the address tells its slots apart.
    MemoryPoolAllocator other(32, 2);
    void* a = pool.Alloc();
    void* foreign = other.Alloc();
    int local = 0;

    struct Case {
        void* pointer;
        const char* condition;
    } cases[] = {
        {foreign, "found"},
        {&local, "found"},
        {nullptr, "found"},
        {Bytes(a) + 64, "found"}, // one past the block
    };
    for (const Case& c : cases) {
        // Cleared for each case so that the single record checked below belongs to this pointer.
        log.Clear();
        pool.Free(c.pointer);
        ASSERT_EQ(log.Records().size(), 1u);
        EXPECT_EQ(log.Records()[0].level, 2);
        EXPECT_EQ(log.Records()[0].file, "System\\MemoryPoolAllocator");
        EXPECT_EQ(log.Records()[0].condition, c.condition);
        EXPECT_EQ(log.Records()[0].message, "");
    }

    // Freeing into a block whose free list is full is refused: the slot is
    // not handed out twice.
    pool.Free(a);
    log.Clear();
    pool.Free(a);
    ASSERT_EQ(log.Records().size(), 1u);
    // The block holds two slots and both are free after the first Free, so the second finds 2 < 2
    // false.
    EXPECT_EQ(log.Records()[0].condition, "block->m_numFree < m_numAllocsPerBlock");
    void* x = pool.Alloc();
    void* y = pool.Alloc();
    EXPECT_NE(x, y);
}

TEST(MemoryPoolAllocatorTest, BlocksWithoutSlotsGiveNull)
{
    TessTest::LogCapture log(true);
    MemoryPoolAllocator pool(16, 0);
    EXPECT_EQ(pool.Alloc(), nullptr);
    EXPECT_EQ(pool.Alloc(), nullptr);
    // Each Alloc reports for itself; the first failure does not silence the second.
    ASSERT_EQ(log.Records().size(), 2u);
    EXPECT_EQ(log.Records()[0].condition, "m_blockFreeList->m_numFree");
}

} // namespace
