// Large blocks freed with their pages given back: at once, or together on
// several threads when a teardown's batch closes; each block released once,
// after its pages read as zeros, and nothing outside the blocks touched.

#include "platform/os/MemoryPages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include <unistd.h>

namespace Os = Tessarine::Platform::Os;

namespace {

struct Released {
    const uint8_t* block = nullptr;
    size_t bytes = 0;
    int calls = 0;
    bool zeroInside = false; // every whole page of the block read as zero at the release
};

const size_t kPage = size_t(::sysconf(_SC_PAGESIZE));

// One arena holding every block, each between two guard runs written with a
// pattern, the blocks' own bytes written too.
struct Arena {
    std::vector<uint8_t> bytes;
    std::vector<Released> blocks;

    explicit Arena(const std::vector<size_t>& sizes)
    {
        size_t total = kPage;
        for (size_t size : sizes) total += size + 3 * kPage + 123;
        bytes.assign(total, 0xA5);
        blocks.resize(sizes.size());
        size_t at = kPage + 17; // blocks off a page's edge
        for (size_t i = 0; i < sizes.size(); ++i) {
            blocks[i].block = bytes.data() + at;
            blocks[i].bytes = sizes[i];
            std::memset(bytes.data() + at, 0x5A, sizes[i]);
            at += sizes[i] + 3 * kPage + 123;
        }
    }

    static void Release(void* holder)
    {
        auto* released = static_cast<Released*>(holder);
        ++released->calls;
        const uintptr_t first = reinterpret_cast<uintptr_t>(released->block);
        const uintptr_t begin = (first + kPage - 1) / kPage * kPage;
        const uintptr_t end = (first + released->bytes) / kPage * kPage;
        bool zero = true;
        for (uintptr_t at = begin; at < end; ++at) zero = zero && *reinterpret_cast<const uint8_t*>(at) == 0;
        released->zeroInside = zero;
    }

    void Free(size_t i) { Os::FreeBlockWithPages(blocks[i].block, blocks[i].bytes, &blocks[i], &Release); }

    // The bytes outside every block's whole pages kept their values.
    bool OutsideKept() const
    {
        const auto all = [](const uint8_t* from, const uint8_t* to, uint8_t value) {
            for (; from < to; ++from)
                if (*from != value) return false;
            return true;
        };
        const uint8_t* at = bytes.data();
        for (const Released& r : blocks) {
            const uintptr_t first = reinterpret_cast<uintptr_t>(r.block);
            const auto* begin = reinterpret_cast<const uint8_t*>((first + kPage - 1) / kPage * kPage);
            const auto* end = reinterpret_cast<const uint8_t*>((first + r.bytes) / kPage * kPage);
            if (end < begin) begin = end = r.block + r.bytes;
            if (!all(at, r.block, 0xA5) || !all(r.block, begin, 0x5A) || !all(end, r.block + r.bytes, 0x5A))
                return false;
            at = r.block + r.bytes;
        }
        return all(at, bytes.data() + bytes.size(), 0xA5);
    }
};

TEST(MemoryPagesTest, BatchedBlocksAreGivenBackTogetherAndReleasedOnceAtTheClose)
{
    // Sizes that leave the parts' cuts inside blocks, at their edges and
    // across a block shorter than a part; one block below the batch's size.
    const std::vector<size_t> sizes = {(size_t(9) << 20) + 5, (size_t(1) << 20), (size_t(3) << 20) + kPage / 2,
                                       (size_t(6) << 20) - 1, 4096 * 3};
    Arena arena(sizes);
    Os::PageReturnBatch outer;
    {
        Os::PageReturnBatch inner;
        for (size_t i = 0; i < sizes.size(); ++i) arena.Free(i);
        EXPECT_EQ(inner.Close().blocks, 0u);
    }
    // The inner close leaves the work to the outer one; the small block
    // went at once.
    for (size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(arena.blocks[i].calls, 0) << i;
    EXPECT_EQ(arena.blocks.back().calls, 1);
    const Os::PageReturnBatch::Returned returned = outer.Close();
    EXPECT_EQ(returned.blocks, sizes.size() - 1);
    EXPECT_EQ(returned.bytes, sizes[0] + sizes[1] + sizes[2] + sizes[3]);
    EXPECT_EQ(outer.Close().blocks, 0u); // closed once
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(arena.blocks[i].calls, 1) << i;
        EXPECT_TRUE(arena.blocks[i].zeroInside) << i;
    }
    EXPECT_TRUE(arena.OutsideKept());
}

TEST(MemoryPagesTest, BlocksFreedWithoutABatchOrOnAnotherThreadGoAtOnce)
{
    Arena arena({size_t(2) << 20, size_t(2) << 20, size_t(2) << 20});
    arena.Free(0);
    EXPECT_EQ(arena.blocks[0].calls, 1);
    EXPECT_TRUE(arena.blocks[0].zeroInside);
    // A store whose pages go only with a batch's keeps them without one.
    Os::FreeBlockWithPages(arena.blocks[2].block, arena.blocks[2].bytes, &arena.blocks[2], &Arena::Release,
                           Os::PageReturn::WithBatch);
    EXPECT_EQ(arena.blocks[2].calls, 1);
    EXPECT_FALSE(arena.blocks[2].zeroInside);
    {
        Os::PageReturnBatch batch;
        std::thread([&] { arena.Free(1); }).join();
        EXPECT_EQ(arena.blocks[1].calls, 1);
        EXPECT_TRUE(arena.blocks[1].zeroInside);
    }
    EXPECT_EQ(arena.blocks[1].calls, 1);
    EXPECT_TRUE(arena.OutsideKept());
}

TEST(MemoryPagesTest, AVectorFreedInABatchIsEmptiedAtOnceAndItsBlockFreedAtTheClose)
{
    std::vector<uint32_t> large(size_t(1) << 20, 7u), small(100, 7u);
    {
        Os::PageReturnBatch batch;
        Os::FreeWithPages(large);
        Os::FreeWithPages(small);
        EXPECT_EQ(large.capacity(), 0u);
        EXPECT_EQ(small.capacity(), 0u);
        large.assign(10, 1u); // the emptied vector is usable again at once
    }
    EXPECT_EQ(large.size(), 10u);
}

} // namespace
