// Tool lists, sortable arrays, sorting and searching, bit arrays, paged
// pair arrays and CRC-32.

#include "sdk/c4dfile/BaseSelect.h"
#include "sdk/c4dfile/BitArray.h"
#include "sdk/c4dfile/Crc32.h"
#include "sdk/c4dfile/DynArray.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/PagedPairArray.h"
#include "sdk/c4dfile/ParameterId.h"
#include "sdk/c4dfile/ToolList.h"

#include "support/Shell.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine::c4dfile;

namespace
{

// Payload node for the list tests. The destructor bumps a counter that belongs to the test, which
// lets a test tell unlinking from deletion. The counter must outlive the nodes; a null pointer
// turns the counting off.
struct TcNode : GeTempPublicNode2D<TcNode>
{
    TcNode(int v, int* deaths) : value(v), deathCounter(deaths) {}
    ~TcNode() override
    {
        if (deathCounter) ++*deathCounter;
    }
    int value;
    int* deathCounter;
};

// Collects the values in list order by following GetNextMember from GetFirst until it returns
// null, so one vector comparison checks membership and order together. An empty list gives an
// empty vector.
std::vector<int> TcValues(const GeTempPublicList2D<TcNode>& list)
{
    std::vector<int> values;
    for (TcNode* node = list.GetFirst(); node; node = node->GetNextMember()) values.push_back(node->value);
    return values;
}

// Orders records by their first four bytes only, read as an int. Keys pass through the same
// function, so a key must also have four readable bytes. Whatever follows the int in a longer
// record has no influence on the order.
class TcIntCompare : public GeSortAndSearch
{
public:
    int32_t Compare(const void* a, const void* b) override
    {
        // Records of odd sizes are not aligned.
        int32_t x, y;
        std::memcpy(&x, a, 4);
        std::memcpy(&y, b, 4);
        // Compared rather than subtracted, because x - y can overflow when the values are far
        // apart.
        return x < y ? -1 : (x > y ? 1 : 0);
    }
};

// Entries are int pointers; keys are ints.
class TcSortedInts : public GeTempDynSortSearchArray
{
public:
    TcSortedInts() : GeTempDynSortSearchArray(1, 0) {}
    // The arguments are the stored int pointers themselves, not the addresses of array slots, so a
    // single cast reaches the value.
    int32_t CompareEntries(const void* a, const void* b) override
    {
        return Order(*static_cast<const int*>(a), *static_cast<const int*>(b));
    }
    // The key comes first, so a negative result means the key belongs before the entry. This must
    // agree with CompareEntries, or a search would look for the key in an order the sort did not
    // produce.
    int32_t CompareKey(const void* key, const void* entry) override
    {
        return Order(*static_cast<const int*>(key), *static_cast<const int*>(entry));
    }
    // Counts the notifications so that a test can see whether a search sorted the array again.
    void SortedNotification() override { ++notified; }
    int notified = 0;

private:
    static int32_t Order(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }
};

// A selection held in memory as one flat vector: segment n occupies elements 2n and 2n + 1.
// Pointers handed out by the getters go stale once ResizeSegments or ClearSegments changes the
// vector.
class TcSelection : public PairSelection
{
public:
    int32_t GetSegmentCount() const override { return int32_t(pairs.size() / 2); }
    // An empty vector's data() may be non-null, so the null result is made explicit.
    const int32_t* GetSegments() const override { return pairs.empty() ? nullptr : pairs.data(); }
    int32_t* GetSegmentsForWriting() override { return pairs.empty() ? nullptr : pairs.data(); }
    int32_t GetExtraCount() const override { return extra; }
    void SetExtraCount(int32_t count) override { extra = count; }
    void ClearSegments() override { pairs.clear(); }
    bool ResizeSegments(int32_t n) override
    {
        // The filler -7 does not occur in the pairs of the round-trip test, which run from 0 to
        // 6993, so a pair that an export failed to write would show up in the comparison.
        pairs.assign(size_t(n) * 2, -7);
        return true;
    }
    std::vector<int32_t> pairs;
    int32_t extra = 0;
};

} // namespace

TEST(C4DToolList, InsertRemoveAndFlushKeepTheListConsistent)
{
    // Declared outside the inner block because the list destructors still count into it when that
    // block ends.
    int deaths = 0;
    {
        GeTempPublicList2D<TcNode> list;
        EXPECT_TRUE(list.IsEmpty());
        EXPECT_EQ(list.GetFirst(), nullptr);
        auto* b = new TcNode(2, &deaths);
        auto* c = new TcNode(3, &deaths);
        auto* a = new TcNode(1, &deaths);
        list.InsertLast(b);
        list.InsertLast(c);
        list.InsertFirst(a);
        auto* d = new TcNode(4, &deaths);
        // The list is 1, 2, 3 at this point; inserting 4 behind the node with value 2 gives 1, 2,
        // 4, 3 and exercises insertion in the middle.
        d->InsertAfter(b);
        EXPECT_EQ(TcValues(list), (std::vector<int>{1, 2, 4, 3}));
        EXPECT_EQ(c->GetNextMember(), nullptr) << "the tail sentinel is never a member";
        EXPECT_EQ(a->GetPrevMember(), nullptr);

        // Remove only unlinks. The node stays alive, its links are null, and freeing it is now up
        // to the test.
        d->Remove();
        EXPECT_EQ(d->m_next, nullptr);
        EXPECT_EQ(d->m_prev, nullptr);
        d->Remove(); // not linked: nothing happens
        EXPECT_EQ(TcValues(list), (std::vector<int>{1, 2, 3}));

        // A node linked in one list moves instead of being linked twice.
        GeTempPublicList2D<TcNode> other;
        other.InsertLast(b);
        EXPECT_EQ(TcValues(list), (std::vector<int>{1, 3}));
        EXPECT_EQ(TcValues(other), (std::vector<int>{2}));

        // Linked in no list, so neither list would free it. This is the first death, which also
        // shows that the removals above deleted nothing.
        delete d;
        EXPECT_EQ(deaths, 1);
        // Deletes the nodes with values 1 and 3 and brings the count from 1 to 3. The node with
        // value 2 survives because it moved to the other list.
        list.FlushAll();
        EXPECT_EQ(deaths, 3);
        EXPECT_TRUE(list.IsEmpty());
        EXPECT_EQ(list.GetFirst(), nullptr);
        // A flushed list must accept new members, with its end still recognised.
        list.InsertLast(new TcNode(9, &deaths));
        EXPECT_EQ(TcValues(list), (std::vector<int>{9}));
        EXPECT_EQ(list.GetFirst()->GetNextMember(), nullptr);
    }
    // Three deaths so far, plus the node with value 9 in the first list and the node with value 2
    // in the second, make five.
    EXPECT_EQ(deaths, 5) << "both lists delete their members when they go";
}

TEST(C4DDynArray, GrowthAndClampedInsertion)
{
    // With a step of 0 the capacity doubles from its initial value of 1.
    GeToolDynArray doubling(1, 0);
    std::vector<int32_t> capacities;
    int dummy[20];
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(doubling.Append(&dummy[i]));
        // Records a capacity only when it changes, so nine appends leave just the growth steps.
        // The ninth entry no longer fits in 8 and forces 16.
        if (capacities.empty() || capacities.back() != doubling.GetCapacity())
            capacities.push_back(doubling.GetCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 4, 8, 16}));

    // A nonzero step is added instead of doubling: 3, then 8, then 13, which is the first capacity
    // that holds nine entries.
    GeToolDynArray stepped(3, 5);
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(stepped.Append(&dummy[i]));
    EXPECT_EQ(stepped.GetCapacity(), 13);

    // Doubling 0 gives 0 again, so there is never room for an entry and the append has to report
    // failure.
    GeToolDynArray zero(0, 0);
    EXPECT_FALSE(zero.Append(&dummy[0])) << "a growth to capacity 0 fails";
    EXPECT_EQ(zero.GetCount(), 0);

    GeToolDynArray array(2, 0);
    ASSERT_TRUE(array.Append(&dummy[1]));
    // Positions are clamped to the valid range. Written as indices into dummy, the array goes from
    // 1 to 0, 1 (-5 becomes 0), then 0, 1, 3 (99 becomes the count, 2), then 0, 1, 2, 3. The third
    // entry also forces a growth beyond capacity 2.
    ASSERT_TRUE(array.InsertAt(&dummy[0], -5));
    ASSERT_TRUE(array.InsertAt(&dummy[3], 99));
    ASSERT_TRUE(array.InsertAt(&dummy[2], 2));
    ASSERT_EQ(array.GetCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(array.GetEntry(i), &dummy[i]);
    // An index equal to the count is already out of range and yields null.
    EXPECT_EQ(array.GetEntry(4), nullptr);
    array.Free();
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetCapacity(), 0);
}

TEST(C4DSortAndSearch, HeapSortOrdersAnyElementSize)
{
    TcIntCompare compare;
    // Contains duplicates and negative numbers. Equal ints cannot be told apart, so the comparison
    // with std::sort holds whether or not the sort is stable.
    std::vector<int32_t> values = {5, -3, 9, 9, 0, 7, -3, 100, 42, 1, 2};
    std::vector<int32_t> expected = values;
    std::sort(expected.begin(), expected.end());
    compare.Sort(values.data(), int32_t(values.size()), 4);
    EXPECT_EQ(values, expected);

    // Elements of an odd size are swapped byte by byte: 5-byte records keyed
    // by their first int.
    std::vector<unsigned char> raw;
    // Each key has its own tag, so the tags read "abc" after sorting only if the fifth byte
    // travels with its key.
    const int32_t keys[] = {3, 1, 2};
    const char tags[] = {'c', 'a', 'b'};
    for (int i = 0; i < 3; ++i) {
        unsigned char rec[5];
        std::memcpy(rec, &keys[i], 4);
        rec[4] = static_cast<unsigned char>(tags[i]);
        raw.insert(raw.end(), rec, rec + 5);
    }
    compare.Sort(raw.data(), 3, 5);
    // The tag of record i lies at offset 5 * i + 4, hence 4, 9 and 14.
    EXPECT_EQ(std::string({char(raw[4]), char(raw[9]), char(raw[14])}), "abc");

    std::vector<int32_t> one = {7};
    compare.Sort(one.data(), 1, 4);
    EXPECT_EQ(one[0], 7);
}

TEST(C4DSortAndSearch, SearchReportsFirstMatchAndInsertionIndex)
{
    TcIntCompare compare;
    struct Case
    {
        std::vector<int32_t> entries;
        int32_t key;
        int32_t foundAt; // -1: not found
        int32_t index;   // insertion index when not found
    };
    // Key 25 misses in 10, 20, 30 and would go in at 2; key 35 would go in at 3, which equals the
    // count. In 10, 20, 20, 20, 20 the key 20 must be found at 1, the leftmost match, whichever
    // duplicate the search meets first.
    const Case cases[] = {
        {{10, 20, 30}, 25, -1, 2},        {{10, 20, 30}, 5, -1, 0},      {{10, 20, 30}, 35, -1, 3},
        {{10, 20, 20, 30}, 20, 1, -99},   {{10, 20, 30}, 10, 0, -99},    {{10}, 11, -1, 1},
        {{10, 20, 30, 40, 50}, 45, -1, 4}, {{10, 20, 20, 20, 20}, 20, 1, -99},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> entries = c.entries;
        // Starts at a value that is no possible result, so the cases expecting -99 prove that a
        // hit leaves the index untouched.
        int32_t index = -99;
        void* found = compare.SearchInsertIndex(&c.key, entries.data(), int32_t(entries.size()), 4, index);
        if (c.foundAt < 0) {
            EXPECT_EQ(found, nullptr) << c.key;
        } else {
            EXPECT_EQ(found, &entries[size_t(c.foundAt)]) << c.key;
        }
        EXPECT_EQ(index, c.index) << "key " << c.key;
        EXPECT_EQ(compare.Search(&c.key, entries.data(), int32_t(entries.size()), 4), found);
    }
    int32_t index = 5;
    const int32_t key = 1;
    // Without entries there is no insertion position. The index is set to -1, overwriting the 5,
    // even though the count passed in is 3.
    EXPECT_EQ(compare.SearchInsertIndex(&key, nullptr, 3, 4, index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(compare.SearchInsertIndex(nullptr, &index, 1, 4, index), nullptr);
}

TEST(C4DSortAndSearch, SortableArraySortsLazilyOnSearch)
{
    // The array stores pointers to these ints, so sorting reorders the pointers and leaves the
    // values in place. That is why 30 is still found at values[2] after the sort.
    int values[] = {40, 10, 30, 20};
    TcSortedInts array;
    for (int& v : values) ASSERT_TRUE(array.Append(&v));
    const int key = 30;
    // Appending left the entries unsorted; the first search sorts them and causes the single
    // notification.
    EXPECT_EQ(array.SearchEntry(&key), &values[2]);
    EXPECT_EQ(array.notified, 1);
    EXPECT_EQ(*static_cast<int*>(array.GetEntry(0)), 10);
    EXPECT_EQ(array.SearchEntry(&key), &values[2]);
    EXPECT_EQ(array.notified, 1) << "a sorted array is not sorted again";
    const int missing = 25;
    int32_t index = -1;
    EXPECT_EQ(array.SearchEntryInsertIndex(&missing, index), nullptr);
    // The sorted entries are 10, 20, 30, 40, so 25 belongs at index 2.
    EXPECT_EQ(index, 2);
}

TEST(C4DToolFill, FillRepeatedCopiesTheValue)
{
    // Counts such as 3, 7 and 1000 are not powers of two and would expose a fill that copies in
    // doubling runs and overshoots. The spare element behind the count stays zero to catch that.
    for (int32_t count : {1, 2, 3, 7, 64, 1000}) {
        std::vector<uint64_t> out(size_t(count) + 1, 0);
        // All eight bytes differ, so a shifted or partly copied value cannot compare equal.
        const uint64_t value = 0x0102030405060708ull;
        FillRepeated(out.data(), count, &value, 8);
        for (int32_t i = 0; i < count; ++i) ASSERT_EQ(out[size_t(i)], value) << count;
        EXPECT_EQ(out[size_t(count)], 0u) << "nothing past the count";
        // Two different halves check that the element size is honoured for values wider than eight
        // bytes.
        struct Wide
        {
            uint64_t a, b;
        };
        std::vector<Wide> wide(size_t(count) + 1, Wide{0, 0});
        const Wide w{1, 2};
        FillRepeated(wide.data(), count, &w, 16);
        for (int32_t i = 0; i < count; ++i) ASSERT_TRUE(wide[size_t(i)].a == 1 && wide[size_t(i)].b == 2);
        EXPECT_EQ(wide[size_t(count)].a, 0u);
    }
}

TEST(C4DBitArray, SetCountsOnceAndTestsStayInsideTheWords)
{
    BitArray bits;
    ASSERT_TRUE(bits.Init(70));
    // Two 32-bit words hold 64 bits, so 70 bits need a third.
    EXPECT_EQ(bits.GetWordCount(), 3);
    bits.Set(5);
    bits.Set(5);
    bits.Set(69);
    EXPECT_EQ(bits.GetSetCount(), 2);
    EXPECT_NE(bits.Test(5), 0u);
    EXPECT_NE(bits.Test(69), 0u);
    EXPECT_EQ(bits.Test(6), 0u);
    // Bit 69 is 2 * 32 + 5, so it lands in word 2 as bit 5.
    EXPECT_EQ(bits.GetWords()[2], 1u << 5);
    // Outside the array nothing is read or written.
    bits.Set(70);
    bits.Set(-1);
    EXPECT_EQ(bits.Test(70), 0u);
    EXPECT_EQ(bits.Test(1 << 30), 0u);
    EXPECT_EQ(bits.Test(-3), 0u);
    // Bit 70 would still fit in the storage of the third word, which covers 64 to 95. The
    // unchanged count shows that Set checks against the number of bits, not the number of words.
    EXPECT_EQ(bits.GetSetCount(), 2);
    // A second Init replaces the contents: the earlier bits and their count are gone.
    ASSERT_TRUE(bits.Init(3));
    EXPECT_EQ(bits.GetSetCount(), 0);
    EXPECT_EQ(bits.Test(5), 0u);
    EXPECT_FALSE(bits.Init(-1));
    bits.Free();
    EXPECT_EQ(bits.GetBitCount(), 0);
}

TEST(C4DPagedPairArray, ResizeFillsPagesAndNextWalksThem)
{
    PagedPairArray array;
    ASSERT_TRUE(array.Resize(1000));
    ASSERT_EQ(array.GetPageCount(), 2);
    // A page holds at most 512 pairs, so 1000 pairs split into 512 and 488.
    EXPECT_EQ(array.GetPage(0)->count, 512);
    EXPECT_EQ(array.GetPage(1)->count, 488);
    EXPECT_EQ(array.GetPage(1)->capacity, 512);
    EXPECT_EQ(array.GetPage(1)->unusedBefore, 0);
    // Both halves of a pair depend on its index, so the walk below would notice swapped halves,
    // skipped pairs and repeated ones.
    for (int32_t i = 0; i < 1000; ++i) ASSERT_TRUE(array.SetPair(i, i, -i));

    int32_t cursor = 0, first = 0, second = 0, walked = 0;
    // Next advances the cursor itself; the caller only starts it at 0 and stops at the first
    // false.
    while (array.Next(cursor, first, second)) {
        ASSERT_EQ(first, walked);
        ASSERT_EQ(second, -walked);
        ++walked;
    }
    EXPECT_EQ(walked, 1000);

    // Shrinking releases pages; a small page takes the smallest capacity.
    ASSERT_TRUE(array.Resize(40));
    EXPECT_EQ(array.GetPageCount(), 1);
    EXPECT_EQ(array.GetPage(0)->count, 40);
    int32_t f = 0, s = 0;
    ASSERT_TRUE(array.GetPair(39, f, s));
    EXPECT_EQ(f, 39);
    EXPECT_FALSE(array.GetPair(40, f, s));
    PagedPairArray fresh;
    ASSERT_TRUE(fresh.Resize(40));
    EXPECT_EQ(fresh.GetPage(0)->capacity, 64);
    // Growing a short last page zeroes the new entries and fixes the
    // unused-before counts.
    ASSERT_TRUE(fresh.Resize(600));
    // Growth first fills the short page up to 512 and only then adds a page for the remaining 88,
    // whose capacity becomes 128.
    ASSERT_EQ(fresh.GetPageCount(), 2);
    EXPECT_EQ(fresh.GetPage(1)->count, 88);
    EXPECT_EQ(fresh.GetPage(1)->capacity, 128);
    ASSERT_TRUE(fresh.GetPair(599, f, s));
    EXPECT_EQ(f, 0);
    ASSERT_TRUE(fresh.Resize(0));
    EXPECT_EQ(fresh.GetPageCount(), 0);
    // The earlier walk left the cursor at its end, so it is reset to show that an empty array ends
    // the walk at once.
    cursor = 0;
    EXPECT_FALSE(fresh.Next(cursor, f, s));
}

TEST(C4DPagedPairArray, SelectionRoundTripAndCopy)
{
    TcSelection selection;
    // 700 pairs exceed one page of 512, so import and export both have to cross a page boundary.
    for (int32_t i = 0; i < 700; ++i) {
        selection.pairs.push_back(i * 10);
        selection.pairs.push_back(i * 10 + 3);
    }
    selection.extra = 77;
    PagedPairArray array;
    ASSERT_TRUE(array.ImportFromSelection(selection));
    EXPECT_EQ(array.GetTotal(), 700);
    EXPECT_EQ(array.GetExtra(), 77);

    PagedPairArray copy;
    // Given its own extra value beforehand, so that a CopyTo that carried over 77 would be
    // noticed.
    copy.SetExtra(5);
    ASSERT_TRUE(array.CopyTo(copy));
    ASSERT_TRUE(array.CopyTo(array));
    EXPECT_EQ(copy.GetExtra(), 5) << "the extra value belongs to the outer form";
    TcSelection back;
    ASSERT_TRUE(copy.ExportToSelection(back));
    EXPECT_EQ(back.pairs, selection.pairs);

    // Its GetSegments returns null, so the import must cope with a null pointer when the count is
    // 0. The pairs and the extra value of 77 from before must both be cleared.
    TcSelection empty;
    ASSERT_TRUE(array.ImportFromSelection(empty));
    EXPECT_EQ(array.GetTotal(), 0);
    EXPECT_EQ(array.GetExtra(), 0);
    // The target still holds the 700 pairs of the previous export, so an empty result proves that
    // they were removed.
    ASSERT_TRUE(array.ExportToSelection(back));
    EXPECT_TRUE(back.pairs.empty());
}

TEST(C4DCrc32, KnownValuesAndByteSteps)
{
    struct Case
    {
        std::string bytes;
        uint32_t crc;
    };
    const Case cases[] = {
        {"", 0x00000000u},
        {"abc", 0x352441C2u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const Case& c : cases) {
        Crc32 crc;
        crc.Update(c.bytes.data(), int64_t(c.bytes.size()));
        EXPECT_EQ(crc.Value(), c.crc) << c.bytes;
        crc.Reset();
        // The same input again, one byte at a time after a Reset, must give the checksum of the
        // single call.
        for (char ch : c.bytes) crc.UpdateByte(uint8_t(ch));
        EXPECT_EQ(crc.GetValue(), c.crc) << c.bytes;
    }
}

// The checksum of a few thousand bytes of every value against zlib's.
TEST(C4DCrc32Peer, MatchesZlib)
{
    std::string bytes;
    // The multiplier is odd, so the first term repeats every 256 steps; adding i / 13 breaks that
    // period.
    for (int i = 0; i < 5000; ++i) bytes.push_back(char((i * 7919 + i / 13) & 0xFF));
    // mkstemp replaces the X characters in place, so this must be a writable array. Afterwards it
    // holds the real path.
    char name[] = "/tmp/c4d-crc-XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(fd);
    const std::string out = TessTest::ShellOutput(
        "python3 -c 'import sys,zlib; d=open(sys.argv[1],\"rb\").read(); print(zlib.crc32(d), zlib.crc32(d[:1]), "
        "zlib.crc32(d[:777]))' " +
        TessTest::ShellQuote(name));
    // Removed before the next assertion, which may leave the test early.
    std::remove(name);
    unsigned long whole = 0, one = 0, part = 0;
    // If Python cannot run, there are not three numbers to parse, and the test fails here with the
    // output shown.
    ASSERT_EQ(std::sscanf(out.c_str(), "%lu %lu %lu", &whole, &one, &part), 3) << out;
    Crc32 crc;
    crc.Update(bytes.data(), int64_t(bytes.size()));
    EXPECT_EQ(crc.Value(), uint32_t(whole));
    crc.Reset();
    crc.Update(bytes.data(), 1);
    EXPECT_EQ(crc.Value(), uint32_t(one));
    crc.Reset();
    // 700 and 77 bytes make up the 777-byte prefix that zlib summed. There is no Reset between the
    // calls because the state has to carry over.
    crc.Update(bytes.data(), 700);
    crc.Update(bytes.data() + 700, 77);
    EXPECT_EQ(crc.Value(), uint32_t(part)) << "feeding in pieces gives the same checksum";
}

namespace
{

// A host whose heap is exhausted while `exhausted` is set.
class TcExhaustibleHost : public Host
{
public:
    void* MemAlloc(int64_t size) override { return exhausted ? nullptr : Host::MemAlloc(size); }
    void* MemAllocClear(int64_t size) override { return exhausted ? nullptr : Host::MemAllocClear(size); }
    // Raised only after a step has made its setup allocations, and lowered again before the next
    // setup.
    bool exhausted = false;
};

// Installs a host for the lifetime of the scope and resets it to null in the destructor, which
// also runs when a failed ASSERT returns early.
struct TcHostScope
{
    explicit TcHostScope(Host* host) { SetHost(host); }
    ~TcHostScope() { SetHost(nullptr); }
};

} // namespace

TEST(C4DToolMemory, RunningOutOfMemoryLeavesContainersAsTheyWere)
{
    TcExhaustibleHost host;
    // Declared after the host and before the containers. Destruction runs in reverse, so the
    // containers go while the host is still installed, and the host is uninstalled before it dies.
    TcHostScope scope(&host);
    int dummy[4];

    GeToolDynArray array(1, 0);
    ASSERT_TRUE(array.Append(&dummy[0]));
    host.exhausted = true;
    // The capacity of 1 is used up, so this append has to allocate.
    EXPECT_FALSE(array.Append(&dummy[1]));
    EXPECT_EQ(array.GetCount(), 1);
    EXPECT_EQ(array.GetEntry(0), &dummy[0]) << "a failed growth keeps the old block";
    host.exhausted = false;

    ParameterId id(ParameterLevel{1, 2, 3});
    host.exhausted = true;
    EXPECT_FALSE(id.Append(ParameterLevel{4, 0, 0}));
    EXPECT_EQ(id.GetLevelCount(), 1);
    ParameterId copy;
    EXPECT_FALSE(copy.Assign(id));
    EXPECT_EQ(copy.GetLevelCount(), 0) << "a failed copy is empty, never a count without levels";
    EXPECT_EQ(copy.GetLevel(0).id, 0);
    host.exhausted = false;

    BaseSelect select;
    ASSERT_TRUE(select.Select(5));
    host.exhausted = true;
    // 9 does not touch the range holding 5, so it needs a second range and therefore memory. 6 is
    // adjacent, and the existing range just widens to 5..6.
    EXPECT_FALSE(select.Select(9));
    EXPECT_TRUE(select.IsSelected(5));
    EXPECT_EQ(select.GetSegmentCount(), 1);
    EXPECT_TRUE(select.Select(6)) << "extending a range needs no memory";
    const SelectRange two[] = {{1, 2}, {4, 5}};
    // Unlike the failed Select, this failure does not preserve the old ranges.
    EXPECT_FALSE(select.SetSegments(two, 2));
    EXPECT_EQ(select.GetSegmentCount(), 0) << "a failed SetSegments leaves the selection empty";
    host.exhausted = false;

    PagedPairArray pages;
    ASSERT_TRUE(pages.Resize(10));
    host.exhausted = true;
    EXPECT_FALSE(pages.Resize(2000));
    host.exhausted = false;
    int32_t cursor = 0, first = 0, second = 0, walked = 0;
    while (pages.Next(cursor, first, second)) ++walked;
    // How many pairs remain after the failed growth is left open; the walk only has to end within
    // the requested total.
    EXPECT_LE(walked, 2000) << "the pages stay walkable";

    BitArray bits;
    host.exhausted = true;
    EXPECT_FALSE(bits.Init(100));
    // The bit count must be 0 after the failure, which puts bit 5 out of range for the Test below.
    EXPECT_EQ(bits.GetBitCount(), 0);
    EXPECT_EQ(bits.Test(5), 0u);
}
