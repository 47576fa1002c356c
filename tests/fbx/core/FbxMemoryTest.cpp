// The FBX heap: handler replacement and restoring, null handlers, the
// duplicators' block sizes, and what happens when the heap fails.

#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxObjectPool.h"
#include "sdk/fbx/core/FbxText.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace Tessarine::fbx;

namespace {

struct MemoryCounts {
    int allocations = 0;
    int zeroed = 0;
    int reallocations = 0;
    int releases = 0;
    size_t lastBytes = 0;
    bool failReallocate = false;
};

MemoryCounts gMemoryCounts;

void* MemoryCountAllocate(size_t bytes)
{
    ++gMemoryCounts.allocations;
    gMemoryCounts.lastBytes = bytes;
    return std::malloc(bytes);
}
void* MemoryCountZeroed(size_t count, size_t size)
{
    ++gMemoryCounts.zeroed;
    return std::calloc(count, size);
}
void* MemoryCountReallocate(void* block, size_t bytes)
{
    ++gMemoryCounts.reallocations;
    gMemoryCounts.lastBytes = bytes;
    return gMemoryCounts.failReallocate ? nullptr : std::realloc(block, bytes);
}
void MemoryCountRelease(void* block)
{
    if (block) ++gMemoryCounts.releases;
    std::free(block);
}
void* MemoryFailAllocate(size_t) { return nullptr; }

// Installs the counting handlers and restores the defaults afterwards.
class FbxMemory : public ::testing::Test {
protected:
    void SetUp() override
    {
        gMemoryCounts = MemoryCounts();
        MemSetAllocateHandler(&MemoryCountAllocate);
        MemSetAllocateZeroedHandler(&MemoryCountZeroed);
        MemSetReallocateHandler(&MemoryCountReallocate);
        MemSetReleaseHandler(&MemoryCountRelease);
    }
    void TearDown() override
    {
        MemSetAllocateHandler(MemGetDefaultAllocateHandler());
        MemSetAllocateZeroedHandler(MemGetDefaultAllocateZeroedHandler());
        MemSetReallocateHandler(MemGetDefaultReallocateHandler());
        MemSetReleaseHandler(MemGetDefaultReleaseHandler());
    }
};

TEST_F(FbxMemory, EntryPointsGoThroughTheInstalledHandlers)
{
    EXPECT_EQ(MemGetAllocateHandler(), &MemoryCountAllocate);
    void* a = MemAllocate(10);
    void* z = MemAllocateZeroed(4, 8);
    EXPECT_EQ(std::memcmp(z, "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 32), 0);
    a = MemReallocate(a, 20);
    void* fresh = MemReallocate(nullptr, 7);
    ASSERT_NE(fresh, nullptr);
    MemRelease(a);
    MemRelease(z);
    MemRelease(fresh);
    MemRelease(nullptr);
    EXPECT_EQ(gMemoryCounts.allocations, 1);
    EXPECT_EQ(gMemoryCounts.zeroed, 1);
    EXPECT_EQ(gMemoryCounts.reallocations, 2);
    EXPECT_EQ(gMemoryCounts.releases, 3);
}

TEST_F(FbxMemory, DuplicatorsAllocateWithTheTerminator)
{
    EXPECT_EQ(MemDuplicateChars(nullptr), nullptr);
    EXPECT_EQ(MemDuplicateWideChars(nullptr), nullptr);
    EXPECT_EQ(gMemoryCounts.allocations, 0);
    char* empty = MemDuplicateChars("");
    EXPECT_EQ(gMemoryCounts.lastBytes, 1u);
    EXPECT_EQ(empty[0], 0);
    char16_t* wide = MemDuplicateWideChars(u"abc");
    EXPECT_EQ(gMemoryCounts.lastBytes, 8u);
    EXPECT_EQ(wide[2], u'c');
    EXPECT_EQ(wide[3], 0);
    MemRelease(empty);
    MemRelease(wide);
}

TEST_F(FbxMemory, NullHandlersFallBackToTheRunTime)
{
    MemSetAllocateHandler(nullptr);
    MemSetAllocateZeroedHandler(nullptr);
    MemSetReallocateHandler(nullptr);
    MemSetReleaseHandler(nullptr);
    EXPECT_EQ(MemGetAllocateHandler(), nullptr);
    void* a = MemAllocate(16);
    void* z = MemAllocateZeroed(2, 2);
    a = MemReallocate(a, 32);
    ASSERT_NE(a, nullptr);
    MemRelease(a);
    MemRelease(z);
    EXPECT_EQ(gMemoryCounts.allocations + gMemoryCounts.zeroed + gMemoryCounts.releases, 0);
}

// Large blocks through the default handlers: each step of a block's life (made, grown, shrunk) keeps the bytes it
// had up to the new size, from the heap into a block of its own and back down, and a zeroed large block reads as
// zeros. A large block first made by reallocating nothing (an array's first growth) is a block of its own like an
// allocated one, at the same place in its first page, so that it too grows by remapping rather than by a copy beside
// it.
TEST(FbxMemoryDefaults, LargeBlocksKeepTheirBytesAsTheyGrowAndShrink)
{
    constexpr size_t kMiB = size_t{1} << 20;
    const struct {
        const char* name;
        bool reallocated; // made by reallocating nothing
        size_t sizes[4];  // made, then resized to each of the others
    } cases[] = {
            {"heap block grown large, then small", false, {kMiB, 6 * kMiB, 2 * kMiB, 64}},
            {"large block grown, shrunk within its pages", false, {5 * kMiB, 13 * kMiB + 7, 13 * kMiB + 1, 5 * kMiB + 3}},
            {"large block shrunk below the large size and grown again", false, {9 * kMiB, 3 * kMiB, 40 * kMiB, 100}},
            {"large block reallocated from nothing, grown, shrunk", true, {7 * kMiB + 5, 20 * kMiB, kMiB, 8 * kMiB}},
            {"heap block reallocated from nothing, grown large", true, {4000, 5 * kMiB, 64, 6 * kMiB}},
    };
    void* allocated = MemDefaultAllocate(5 * kMiB);
    ASSERT_NE(allocated, nullptr);
    const uintptr_t mappedOffset = reinterpret_cast<uintptr_t>(allocated) & 4095;
    MemDefaultRelease(allocated);
    const auto byte = [](size_t i) { return uint8_t((i * 2654435761u) >> 13); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* block = static_cast<uint8_t*>(c.reallocated ? MemDefaultReallocate(nullptr, c.sizes[0])
                                                          : MemDefaultAllocate(c.sizes[0]));
        ASSERT_NE(block, nullptr);
        if (c.sizes[0] >= kMemLargeBlock) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) & 4095, mappedOffset);
        }
        for (size_t i = 0; i < c.sizes[0]; ++i) block[i] = byte(i);
        size_t filled = c.sizes[0];
        for (size_t step = 1; step < 4; ++step) {
            auto* resized = static_cast<uint8_t*>(MemDefaultReallocate(block, c.sizes[step]));
            ASSERT_NE(resized, nullptr) << "step " << step;
            block = resized;
            const size_t kept = std::min(filled, c.sizes[step]);
            size_t wrong = 0;
            for (size_t i = 0; i < kept; ++i) wrong += block[i] != byte(i);
            EXPECT_EQ(wrong, 0u) << "step " << step;
            for (size_t i = kept; i < c.sizes[step]; ++i) block[i] = byte(i);
            filled = c.sizes[step];
        }
        MemDefaultRelease(block);
    }
    auto* zeroed = static_cast<uint8_t*>(MemDefaultAllocateZeroed(3 * kMiB, 3));
    ASSERT_NE(zeroed, nullptr);
    size_t set = 0;
    for (size_t i = 0; i < 9 * kMiB; ++i) set += zeroed[i] != 0;
    EXPECT_EQ(set, 0u);
    MemDefaultRelease(zeroed);
}

TEST_F(FbxMemory, SizeProductsAreChecked)
{
    void* block = MemAllocate(4);
    EXPECT_EQ(MemReallocateArray(block, SIZE_MAX / 2 + 1, 2), nullptr);
    EXPECT_EQ(gMemoryCounts.reallocations, 0);
    void* grown = MemReallocateArray(block, 3, 4);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(gMemoryCounts.lastBytes, 12u);
    MemRelease(grown);
}

// A text whose buffer cannot grow stays as it was.
TEST_F(FbxMemory, TextGrowthFailureLeavesTheTextIntact)
{
    FbxText text("abc");
    gMemoryCounts.failReallocate = true;
    text.AppendChars("def");
    text += text;
    EXPECT_FALSE(text.SetChars(5, "hello"));
    EXPECT_STREQ(text.GetChars(), "abc");
    FbxText fresh;
    fresh.AppendChar('x');
    EXPECT_TRUE(fresh.IsEmpty());
    gMemoryCounts.failReallocate = false;
    text += text;
    EXPECT_STREQ(text.GetChars(), "abcabc");
}

// The pages of a block handed over beside a writer: whatever the block holds, written before or while the threads
// run, is what it holds after them, at either end of an unaligned block too.
TEST(FbxMemoryPagesAhead, LeavesWhatTheBlockHolds)
{
    const size_t bytes = (size_t{24} << 20) + 123;
    std::unique_ptr<uint8_t[]> owner(new uint8_t[bytes + 1]);
    uint8_t* block = owner.get() + 1;
    const auto pattern = [](size_t i) { return static_cast<uint8_t>(i * 131 + (i >> 12)); };
    // The first third written before, the rest while the threads run.
    for (size_t i = 0; i < bytes / 3; ++i) block[i] = pattern(i);
    {
        const MemPagesAhead pages(block, bytes, 3);
        for (size_t i = bytes / 3; i < bytes; ++i) block[i] = pattern(i);
    }
    size_t wrong = 0;
    for (size_t i = 0; i < bytes; ++i) wrong += block[i] != pattern(i);
    EXPECT_EQ(wrong, 0u);
}

// The pages of the 2 MB-aligned range around a block that are resident.
size_t ResidentPagesAround(const void* block)
{
    constexpr uintptr_t kRange = uintptr_t{2} << 20;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    void* start = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(block) & ~(kRange - 1));
    std::vector<unsigned char> resident(kRange / page);
    if (mincore(start, kRange, resident.data()) != 0) return 0;
    return size_t(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return (r & 1) != 0; }));
}

// A few objects of a size hold a few pages, not a whole huge page of their region; objects past a full region still
// get their blocks, each its own bytes.
TEST(FbxObjectBlocks, AFewObjectsHoldAFewPages)
{
    constexpr size_t kBytes = 4000; // a size few of the library's objects have
    const size_t before = ObjectBlockBytesInUse();
    void* first = ObjectBlockAllocate(kBytes);
    ASSERT_NE(first, nullptr);
    if (ObjectBlockBytesInUse() == before) {
        ObjectBlockRelease(first);
        GTEST_SKIP() << "objects are not pooled in this build";
    }
    std::memset(first, 0x5a, kBytes);
    EXPECT_LE(ResidentPagesAround(first), 8u);

    std::vector<void*> blocks{first};
    for (int i = 0; i < 1200; ++i) { // past two regions of this size
        void* block = ObjectBlockAllocate(kBytes);
        ASSERT_NE(block, nullptr);
        std::memset(block, i & 0xff, kBytes);
        blocks.push_back(block);
    }
    size_t wrong = 0;
    for (size_t i = 1; i < blocks.size(); ++i)
        wrong += static_cast<unsigned char*>(blocks[i])[kBytes - 1] != ((i - 1) & 0xff);
    EXPECT_EQ(wrong, 0u);
    for (void* block : blocks) ObjectBlockRelease(block);
    EXPECT_EQ(ObjectBlockBytesInUse(), before);
}

using FbxMemoryDeathTest = FbxMemory;

TEST_F(FbxMemoryDeathTest, FailedAllocationStopsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MemSetAllocateHandler(&MemoryFailAllocate);
    EXPECT_DEATH(MemAllocate(64), "out of memory");
    EXPECT_DEATH(MemDuplicateChars("abc"), "out of memory");
    MemSetAllocateHandler(&MemoryCountAllocate);
    EXPECT_DEATH(MemAllocateZeroed(SIZE_MAX / 2 + 1, 4), "out of memory");
}

} // namespace
