// Large blocks freed with their pages given back: at once, or together on
// several threads when a teardown's batch closes; each block released once,
// after its pages read as zeros, and nothing outside the blocks touched.
// Pages given back in whole units (or in pieces gathered into units) kept
// for the next fresh range, which reads as fresh pages do.

#include "platform/os/MemoryPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <sys/mman.h>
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

constexpr size_t kUnit = Os::kHugePageBytes;

// A mapping of `units` whole units on a unit's edge, unmapped at the end.
struct Units {
    uint8_t* at = nullptr;
    size_t bytes = 0;
    void* raw = MAP_FAILED;
    size_t span = 0;

    explicit Units(size_t units) : bytes(units * kUnit), span(bytes + kUnit)
    {
        raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw != MAP_FAILED)
            at = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(raw) + kUnit - 1) / kUnit * kUnit);
    }
    ~Units()
    {
        if (raw != MAP_FAILED) ::munmap(raw, span);
    }
    uint8_t* Unit(size_t i) const { return at + i * kUnit; }
};

bool AllAre(const uint8_t* from, size_t bytes, uint8_t value)
{
    for (size_t i = 0; i < bytes; ++i)
        if (from[i] != value) return false;
    return true;
}

size_t ResidentPages(const void* from, size_t bytes)
{
    std::vector<unsigned char> state(bytes / kPage);
    if (::mincore(const_cast<void*>(from), bytes, state.data()) != 0) return 0;
    size_t resident = 0;
    for (unsigned char page : state) resident += page & 1;
    return resident;
}

// A source read and given back keeps its wholly resident units, reading as
// zeros at once; a fresh range then takes them in its units that hold no
// page, zeroed, and leaves alone a unit the range's owner has written into,
// wholly or one page of it; every page of the range is resident after.
TEST(MemoryPagesTest, UnitsGivenBackAreTakenByTheNextFreshRangeAsZeros)
{
    Os::ReleaseKeptPages();
    Units source(8), fresh(8);
    ASSERT_NE(source.at, nullptr);
    ASSERT_NE(fresh.at, nullptr);
    std::memset(source.at, 0x5A, source.bytes);
    // One page of unit 7 given back before: that unit is not wholly resident.
    ::madvise(source.Unit(7) + kPage, kPage, MADV_DONTNEED);
    const size_t takenBefore = Os::TakenPageBytes();
    EXPECT_EQ(Os::ReturnReadPages(source.at, source.bytes, 0), source.bytes);
    EXPECT_EQ(ResidentPages(source.at, source.bytes), 0u); // before a read maps the zero page
    EXPECT_TRUE(AllAre(source.at, source.bytes, 0));
    EXPECT_EQ(Os::KeptPageBytes(), 7 * kUnit);

    fresh.Unit(2)[kPage * 3 + 5] = 0x33;           // one page of unit 2 met
    std::memset(fresh.Unit(5), 0x44, kUnit);        // unit 5 written whole
    Os::PopulatePages(fresh.at, fresh.bytes);
    for (size_t unit : {0, 1, 3, 4, 6, 7}) EXPECT_TRUE(AllAre(fresh.Unit(unit), kUnit, 0)) << unit;
    EXPECT_EQ(fresh.Unit(2)[kPage * 3 + 5], 0x33);
    fresh.Unit(2)[kPage * 3 + 5] = 0;
    EXPECT_TRUE(AllAre(fresh.Unit(2), kUnit, 0));
    EXPECT_TRUE(AllAre(fresh.Unit(5), kUnit, 0x44));
    EXPECT_EQ(ResidentPages(fresh.at, fresh.bytes), fresh.bytes / kPage);
    EXPECT_EQ(Os::KeptPageBytes(), 1 * kUnit);
    EXPECT_EQ(Os::TakenPageBytes() - takenBefore, 6 * kUnit);

    // The source stays usable: written again, it holds what is written.
    std::memset(source.at, 0x21, source.bytes);
    EXPECT_TRUE(AllAre(source.at, source.bytes, 0x21));
    Os::ReleaseKeptPages();
}

// What keeps no pages and what takes none: a range given back off a unit's
// edges keeps its whole units and the whole pages at its ends (gathered in a
// unit of their own), the bytes beside its whole pages untouched; a fresh range filled beside its writer
// takes no kept pages; a teardown's batch gives the kept pages back and
// keeps none of what is given back while it is open; and no more than the
// most is ever kept.
TEST(MemoryPagesTest, PagesAreKeptInUnitsUpToTheMostAndNeverBesideAWriterOrInATeardown)
{
    Os::ReleaseKeptPages();
    {
        Units source(5);
        ASSERT_NE(source.at, nullptr);
        std::memset(source.at, 0x5A, source.bytes);
        // From 100 bytes into unit 0 to 100 bytes into unit 4: units 1-3
        // whole, unit 0's pages from its second on a piece.
        uint8_t* const begin = source.at + 100;
        const size_t bytes = 4 * kUnit;
        Os::ReturnReadPages(begin, bytes, 0);
        EXPECT_EQ(Os::KeptPageBytes(), 4 * kUnit);
        EXPECT_TRUE(AllAre(source.at, kPage, 0x5A));
        EXPECT_TRUE(AllAre(source.at + kPage, 4 * kUnit - kPage, 0));
        EXPECT_TRUE(AllAre(source.Unit(4), kUnit, 0x5A));

        Units beside(4);
        ASSERT_NE(beside.at, nullptr);
        Os::PrepareFreshMemory(beside.at, beside.bytes, Os::FreshWriters::Beside);
        EXPECT_EQ(Os::KeptPageBytes(), 4 * kUnit);
        EXPECT_EQ(ResidentPages(beside.at, beside.bytes), beside.bytes / kPage);
        EXPECT_TRUE(AllAre(beside.at, beside.bytes, 0));
    }
    {
        Units source(2);
        ASSERT_NE(source.at, nullptr);
        std::memset(source.at, 0x5A, source.bytes);
        Os::PageReturnBatch batch;
        EXPECT_EQ(Os::KeptPageBytes(), 0u);
        Os::ReturnReadPages(source.at, source.bytes, 0);
        EXPECT_EQ(Os::KeptPageBytes(), 0u);
        EXPECT_TRUE(AllAre(source.at, source.bytes, 0));
    }
    {
        const size_t units = Os::kKeptPageBytes / kUnit + 3;
        Units source(units);
        ASSERT_NE(source.at, nullptr);
        std::memset(source.at, 0x5A, source.bytes);
        Os::ReturnReadPages(source.at, source.bytes, 0);
        EXPECT_EQ(Os::KeptPageBytes(), Os::kKeptPageBytes);
        EXPECT_EQ(ResidentPages(source.at, source.bytes), 0u);
        EXPECT_TRUE(AllAre(source.at, source.bytes, 0));
    }
    EXPECT_EQ(Os::ReleaseKeptPages(), Os::kKeptPageBytes);
    EXPECT_EQ(Os::KeptPageBytes(), 0u);
}

// A reader that gives back its source a piece at a time, each piece inside
// a unit (the walk's spans), leaves whole units kept: the pieces are
// gathered where they lay in their unit, and the next fresh range takes
// them whole, every page resident and zero. Pieces too small to be worth a
// move are given back; every step leaves the source reading zeros behind
// the reader and its bytes ahead.
TEST(MemoryPagesTest, PiecesGivenBackByAReaderAreGatheredIntoWholeUnits)
{
    struct Case {
        size_t step;
        size_t keptUnits;
    };
    for (const Case& c : {Case{300 << 10, 4}, Case{kUnit + (300 << 10), 4}, Case{16 << 10, 0}}) {
        Os::ReleaseKeptPages();
        Units source(4), fresh(4);
        ASSERT_NE(source.at, nullptr);
        ASSERT_NE(fresh.at, nullptr);
        std::memset(source.at, 0x5A, source.bytes);
        size_t returned = 0;
        for (size_t read = 0; read < source.bytes;) {
            read = std::min(source.bytes, read + c.step);
            returned = Os::ReturnReadPages(source.at, read, returned);
            ASSERT_EQ(ResidentPages(source.at, returned), 0u) << c.step;
            ASSERT_TRUE(AllAre(source.at + returned, std::min(kUnit, source.bytes - returned), 0x5A)) << c.step;
        }
        EXPECT_EQ(returned, source.bytes) << c.step;
        EXPECT_TRUE(AllAre(source.at, source.bytes, 0)) << c.step;
        EXPECT_EQ(Os::KeptPageBytes(), c.keptUnits * kUnit) << c.step;

        const size_t takenBefore = Os::TakenPageBytes();
        Os::TakeKeptPages(fresh.at, fresh.bytes, Os::FreshBytes::Zeros);
        EXPECT_EQ(ResidentPages(fresh.at, fresh.bytes), c.keptUnits * kUnit / kPage) << c.step;
        EXPECT_TRUE(AllAre(fresh.at, fresh.bytes, 0)) << c.step;
        EXPECT_EQ(Os::TakenPageBytes() - takenBefore, c.keptUnits * kUnit) << c.step;
        EXPECT_EQ(Os::KeptPageBytes(), 0u) << c.step;
    }
}

// Stores that take kept units without zeroing them, as their makers write
// every element before it is read, still read as their code expects: a
// vector sized with values reads zeros, a store of unzeroed elements holds
// what its sizer wrote; a store whose writers fault in their own pages
// takes kept units only where none of its pages is resident, and no other
// page of it is filled.
TEST(MemoryPagesTest, StoresTakingKeptUnitsUnzeroedReadWhatTheirMakersWrite)
{
    // The stores are larger than the C library's largest mmap threshold
    // (32 MiB), so each is a fresh mapping whatever the heap holds from
    // earlier tests: a smaller block may reuse resident heap pages, which
    // no kept unit replaces.
    constexpr size_t kUnits = 20;
    const auto giveBack = [] {
        Os::ReleaseKeptPages();
        Units source(kUnits);
        if (!source.at) return false;
        std::memset(source.at, 0x5A, source.bytes);
        Os::ReturnReadPages(source.at, source.bytes, 0);
        return Os::KeptPageBytes() == kUnits * kUnit;
    };

    ASSERT_TRUE(giveBack());
    std::vector<uint32_t> sized;
    size_t takenBefore = Os::TakenPageBytes();
    Os::ResizeFresh(sized, (kUnits - 1) * kUnit / sizeof(uint32_t));
    EXPECT_GE(Os::TakenPageBytes() - takenBefore, (kUnits - 3) * kUnit);
    EXPECT_TRUE(AllAre(reinterpret_cast<const uint8_t*>(sized.data()), sized.size() * sizeof(uint32_t), 0));

    ASSERT_TRUE(giveBack());
    takenBefore = Os::TakenPageBytes();
    Os::UnzeroedVector<uint32_t> unzeroed((kUnits - 1) * kUnit / sizeof(uint32_t));
    EXPECT_GE(Os::TakenPageBytes() - takenBefore, (kUnits - 3) * kUnit);
    for (size_t i = 0; i < unzeroed.size(); ++i) unzeroed[i] = uint32_t(i * 2654435761u);
    bool kept = true;
    for (size_t i = 0; i < unzeroed.size(); ++i) kept = kept && unzeroed[i] == uint32_t(i * 2654435761u);
    EXPECT_TRUE(kept);
    Os::UnzeroedVector<uint32_t>().swap(unzeroed);

    ASSERT_TRUE(giveBack());
    Units faulted(4);
    ASSERT_NE(faulted.at, nullptr);
    faulted.Unit(1)[kPage * 7] = 0x33; // one page of unit 1 met
    takenBefore = Os::TakenPageBytes();
    Os::TakeKeptPages(faulted.at, faulted.bytes, Os::FreshBytes::Zeros);
    EXPECT_EQ(Os::TakenPageBytes() - takenBefore, 3 * kUnit);
    EXPECT_EQ(ResidentPages(faulted.Unit(1), kUnit), 1u);
    EXPECT_EQ(faulted.Unit(1)[kPage * 7], 0x33);
    EXPECT_EQ(ResidentPages(faulted.at, faulted.bytes), 3 * kUnit / kPage + 1);
    for (size_t unit : {0, 2, 3}) EXPECT_TRUE(AllAre(faulted.Unit(unit), kUnit, 0)) << unit;
    Os::ReleaseKeptPages();
}

// Threads giving back their sources (whole or a piece at a time) and filling
// fresh ranges at once, as a load's ranges do: every fresh range reads as zeros and every range holds
// what its own thread wrote, whoever's pages it took.
TEST(MemoryPagesTest, ThreadsGivingBackAndFillingAtOnceEachKeepTheirOwnBytes)
{
    Os::ReleaseKeptPages();
    constexpr int kThreads = 4, kRounds = 12;
    std::vector<int> faults(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &faults] {
            const auto mark = uint8_t(0x10 + t);
            std::vector<std::unique_ptr<Units>> kept;
            for (int round = 0; round < kRounds; ++round) {
                Units source(3);
                if (!source.at) {
                    ++faults[size_t(t)];
                    return;
                }
                std::memset(source.at, mark, source.bytes);
                // Odd rounds give back a piece at a time (gathered units).
                const size_t step = round % 2 ? size_t(700) << 10 : source.bytes;
                for (size_t read = 0, returned = 0; read < source.bytes;) {
                    read = std::min(source.bytes, read + step);
                    returned = Os::ReturnReadPages(source.at, read, returned);
                }
                if (!AllAre(source.at, source.bytes, 0)) ++faults[size_t(t)];
                auto fresh = std::make_unique<Units>(3);
                if (!fresh->at) {
                    ++faults[size_t(t)];
                    return;
                }
                Os::PopulatePages(fresh->at, fresh->bytes);
                if (!AllAre(fresh->at, fresh->bytes, 0)) ++faults[size_t(t)];
                std::memset(fresh->at, uint8_t(mark + round), fresh->bytes);
                kept.push_back(std::move(fresh));
            }
            for (int round = 0; round < kRounds; ++round)
                if (!AllAre(kept[size_t(round)]->at, kept[size_t(round)]->bytes, uint8_t(mark + round)))
                    ++faults[size_t(t)];
        });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[size_t(t)], 0) << t;
    Os::ReleaseKeptPages();
}

} // namespace
