// Selections, their records, segment stores, range tables and parameter
// ids.

#include "ElementFiles.h"

#include "sdk/c4dfile/BaseSelect.h"
#include "sdk/c4dfile/ParameterId.h"
#include "sdk/c4dfile/SelectionSegmentRecord.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <string>
#include <vector>

using namespace C4DElementTest;

namespace
{

// Flattens the ranges into first and last pairs, both inclusive, so tests can compare them with a
// plain list. A selection of 1, 2, 6 gives {1, 2, 6, 6}, and an empty selection gives an empty
// list.
std::vector<int32_t> SlRanges(const BaseSelect& select)
{
    std::vector<int32_t> out;
    for (int32_t s = 0; s < select.GetSegmentCount(); ++s) {
        out.push_back(select.GetRanges()[s].first);
        out.push_back(select.GetRanges()[s].last);
    }
    return out;
}

// A failed ASSERT leaves only this helper, not the calling test, which then goes on with a partly
// filled selection.
void SlSelectAll(BaseSelect& select, std::initializer_list<int32_t> indices)
{
    for (int32_t index : indices) ASSERT_TRUE(select.Select(index)) << index;
}

// A range list as other records hold it: format, count, bounds.
Bytes SlRangeList(int32_t format, std::vector<int32_t> bounds, int32_t count = INT32_MIN)
{
    // A negative format ends the record after one value. Otherwise the count is half the number of
    // bounds, so four bounds give 2, unless the caller passes a count that contradicts them.
    return WriteFile([&](HyperFile& file) {
        file.WriteInt32(format);
        if (format < 0) return;
        file.WriteInt32(count != INT32_MIN ? count : int32_t(bounds.size() / 2));
        for (int32_t b : bounds) file.WriteInt32(b);
    });
}

} // namespace

TEST(C4DBaseSelect, SelectMergesNeighbouringRanges)
{
    struct Case
    {
        std::vector<int32_t> indices;
        std::vector<int32_t> ranges;
        int64_t count;
    };
    // In the first row 5 and 7 start as separate ranges, and 6 closes the gap to leave {5, 7}.
    // Repeated indices change neither ranges nor count. The last row touches the largest int32,
    // where the index after it cannot be represented.
    const Case cases[] = {
        {{5, 7, 6}, {5, 7}, 3},
        {{5, 7, 6, 4}, {4, 7}, 4},
        {{5, 7, 6, 4, 9}, {4, 7, 9, 9}, 5},
        {{9, 3, 1}, {1, 1, 3, 3, 9, 9}, 3},
        {{1, 3, 2, 5, 4}, {1, 5}, 5},
        {{10, 12, 11, 11, 10}, {10, 12}, 3},
        {{-5, -3, -4}, {-5, -3}, 3},
        {{2147483647, 2147483646}, {2147483646, 2147483647}, 2},
    };
    for (const Case& c : cases) {
        BaseSelect select;
        for (int32_t index : c.indices) ASSERT_TRUE(select.Select(index));
        EXPECT_EQ(SlRanges(select), c.ranges);
        EXPECT_EQ(select.GetCount(), c.count);
        for (int32_t index : c.indices) EXPECT_TRUE(select.IsSelected(index)) << index;
    }

    BaseSelect empty;
    // The starting value 99 shows that a miss also writes the segment, here -1 because no range
    // lies before the index.
    int32_t segment = 99;
    EXPECT_FALSE(empty.FindSegment(3, segment));
    EXPECT_EQ(segment, -1);

    BaseSelect select;
    SlSelectAll(select, {2, 3, 4, 10, 11, 20});
    // Ascending and random queries agree.
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (int32_t index = -2; index < 25; ++index) {
            // The second pass jumps about: indices 0 to 4 probe -2, 5, 12, 19 and -1. An answer
            // that leaned on the previous query would differ from the expected one here.
            const int32_t probe = pass == 0 ? index : (index * 7) % 27 - 2;
            const bool expected = (probe >= 2 && probe <= 4) || probe == 10 || probe == 11 || probe == 20;
            EXPECT_EQ(select.IsSelected(probe), expected) << probe;
        }
    }
    // Index 7 falls between 2..4 and 10..11, so the miss still names segment 0. Index 1 lies
    // before every range and gives -1.
    ASSERT_TRUE(select.FindSegment(7, segment) == false);
    EXPECT_EQ(segment, 0) << "the range before the index";
    EXPECT_FALSE(select.FindSegment(1, segment));
    EXPECT_EQ(segment, -1);

    BaseSelect copy;
    ASSERT_TRUE(select.CopyTo(copy));
    EXPECT_TRUE(BaseSelect::IsEqual(&select, &copy));
    // Changing the copy must leave the source alone, which is why the two compare as different
    // afterwards.
    copy.Select(30);
    EXPECT_FALSE(BaseSelect::IsEqual(&select, &copy));
    EXPECT_FALSE(BaseSelect::IsEqual(&select, nullptr));
    ASSERT_TRUE(copy.DeselectAll());
    EXPECT_EQ(copy.GetSegmentCount(), 0);
    // Index 2 was selected before the clearing, so a remembered segment must not answer for it.
    EXPECT_FALSE(copy.IsSelected(2));
}

TEST(C4DBaseSelect, RangeListsReadWholeRangesAndRefuseDisorder)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
        int32_t error;
        std::vector<int32_t> ranges;
    };
    // Each case starts with index 100 selected. That makes a list that changes nothing
    // distinguishable from one that empties the selection.
    const std::vector<int32_t> before = {100, 100};
    const Case cases[] = {
        {"format -1: unchanged", SlRangeList(-1, {}), 0, before},
        {"two ranges", SlRangeList(0, {1, 3, 7, 9}), 0, {1, 3, 7, 9}},
        {"touching ranges join", SlRangeList(0, {1, 3, 4, 9}), 0, {1, 9}},
        {"empty list", SlRangeList(0, {}), 0, {}},
        {"the whole index space at once", SlRangeList(0, {0, 2147483647}), 0, {0, 2147483647}},
        {"inverted", SlRangeList(0, {5, 1}), -100, {}},
        {"overlapping", SlRangeList(0, {1, 5, 5, 8}), -100, {}},
        {"unsorted", SlRangeList(0, {10, 12, 1, 3}), -100, {}},
        {"count beyond the file", SlRangeList(0, {1, 2}, 1000000), -100, {}},
        {"negative count", SlRangeList(0, {1, 2}, -2), -100, {}},
    };
    for (const Case& c : cases) {
        BaseSelect select;
        select.Select(100);
        HyperFile file;
        ASSERT_TRUE(OpenRead(file, c.bytes)) << c.what;
        // The row from 0 to 2147483647 makes the time limit meaningful, since selecting that many
        // indices one by one would take far longer than a second.
        const auto start = std::chrono::steady_clock::now();
        const bool read = select.ReadRangeList(file);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(read, c.error == 0) << c.what;
        EXPECT_EQ(file.GetError(), c.error) << c.what;
        EXPECT_LT(seconds, 1.0) << c.what << ": ranges are taken whole, not index by index";
        if (c.error == 0) {
            EXPECT_EQ(SlRanges(select), c.ranges) << c.what;
        } else {
            // A refused range list leaves the selection empty, index 100 included. The int32-array
            // form behaves differently and keeps the old selection.
            EXPECT_EQ(select.GetSegmentCount(), 0) << c.what;
        }
    }

    BaseSelect select;
    SlSelectAll(select, {3, 4, 5, 9});
    BaseSelect back;
    HyperFile file;
    const Bytes written = WriteFile([&](HyperFile& f) { select.WriteRangeList(f); });
    ASSERT_TRUE(OpenRead(file, written));
    ASSERT_TRUE(back.ReadRangeList(file));
    EXPECT_TRUE(BaseSelect::IsEqual(&select, &back));
}

TEST(C4DBaseSelect, ChunkAndArrayRecords)
{
    BaseSelect select;
    SlSelectAll(select, {1, 2, 6, 8, 9, 10});
    // Chunk 110011.
    const Bytes chunk = WriteFile([&](HyperFile& f) { select.Write(&f); });
    {
        HyperFile file;
        ASSERT_TRUE(OpenRead(file, chunk));
        int32_t tag = 0, id = 0, level = 0;
        // The value tag and the chunk header come first in the file, and Read expects the caller
        // to have taken both, since it is handed the id and level.
        ASSERT_TRUE(file.ReadValueTag(tag) && file.ReadChunkHeader(id, level));
        EXPECT_EQ(id, BaseSelect::kChunkId);
        BaseSelect back;
        // A foreign id is refused without spoiling the file position: the next call reads the same
        // chunk successfully.
        EXPECT_FALSE(back.Read(&file, 1234, level));
        ASSERT_TRUE(back.Read(&file, id, level));
        EXPECT_EQ(SlRanges(back), (std::vector<int32_t>{1, 2, 6, 6, 8, 10}));
        EXPECT_EQ(back.GetLastIndex(), 10);
    }

    // The int32-array form: files from 11600 on hold an int32 array, older
    // ones a memory block of 8 bytes per range.
    const Bytes array = WriteFile([&](HyperFile& f) { select.WriteInt32ArrayForm(f); });
    Bytes block24;
    // Each value is laid out as four bytes, lowest first, so six values make the 24 bytes of three
    // ranges.
    for (int32_t v : {1, 2, 6, 6, 8, 10})
        for (int i = 0; i < 4; ++i) block24.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    const Bytes old = WriteFile([&](HyperFile& f) { f.WriteMemory(block24.data(), 24); });
    // Three values cannot be split into pairs of bounds.
    const Bytes odd = WriteFile([&](HyperFile& f) {
        const int32_t values[] = {1, 2, 3};
        WriteInt32Array(f, values, 3);
    });
    const Bytes unsorted = WriteFile([&](HyperFile& f) {
        const int32_t values[] = {8, 9, 1, 2};
        WriteInt32Array(f, values, 4);
    });
    const Bytes none = WriteFile([&](HyperFile& f) { BaseSelect().WriteInt32ArrayForm(f); });
    struct Case
    {
        const char* what;
        // The rows refer to the byte buffers above, which must outlive the table.
        const Bytes& bytes;
        int32_t version;
        int32_t error;
        int32_t ranges;
    };
    const Case cases[] = {
        {"array of six values", array, 13000, 0, 3}, {"memory block of 24 bytes", old, 11000, 0, 3},
        // A refused record leaves the owner's selection as it was.
        {"odd value count", odd, 13000, -100, 1},     {"unsorted ranges", unsorted, 13000, -100, 1},
        {"no ranges", none, 13000, 0, 0},
    };
    for (const Case& c : cases) {
        HyperFile file;
        ASSERT_TRUE(OpenRead(file, c.bytes, c.version)) << c.what;
        BaseSelect back;
        // Index 50 forms one range, so a refused row expects a segment count of 1, while an
        // accepted empty record expects 0.
        back.Select(50);
        EXPECT_EQ(back.ReadInt32ArrayForm(file), c.error == 0) << c.what;
        EXPECT_EQ(file.GetError(), c.error) << c.what;
        EXPECT_EQ(back.GetSegmentCount(), c.ranges) << c.what;
        if (c.ranges == 3) {
            EXPECT_TRUE(BaseSelect::IsEqual(&back, &select)) << c.what;
        }
    }
}

TEST(C4DSegmentRecord, HighestIndexIsTiedToTheWords)
{
    SelectionSegmentRecord record;
    // 0x5 sets bits 0 and 2 of the first word. The second word sets only bit 31, which is index 32
    // + 31 = 63, the highest that two words can hold.
    const int32_t words[] = {0x5, int32_t(0x80000000u)};
    ASSERT_TRUE(record.SetWords(words, 2, 63));
    record.m_firstCounter = 7;
    record.m_secondCounter = 9;
    EXPECT_NE(record.Test(0), 0u);
    EXPECT_EQ(record.Test(1), 0u);
    EXPECT_NE(record.Test(63), 0u);
    // Indices outside the words, above or below, answer 0 instead of reading past the storage.
    EXPECT_EQ(record.Test(64), 0u);
    EXPECT_EQ(record.Test(-1), 0u);
    EXPECT_FALSE(record.SetWords(words, 2, 64)) << "an index past the words";

    const Bytes bytes = WriteFile([&](HyperFile& f) { record.Write(f); });
    SelectionSegmentRecord back;
    {
        HyperFile file;
        ASSERT_TRUE(OpenRead(file, bytes));
        ASSERT_TRUE(back.Read(file));
    }
    EXPECT_EQ(back.m_firstCounter, 7u);
    EXPECT_EQ(back.m_secondCounter, 9u);
    EXPECT_EQ(back.m_wordCount, 2u);
    EXPECT_EQ(back.m_cachedIndex, 63);
    EXPECT_NE(back.Test(63), 0u);
    SelectionSegmentRecord copy;
    ASSERT_TRUE(back.CopyTo(copy));
    EXPECT_NE(copy.Test(2), 0u);

    struct Case
    {
        const char* what;
        uint32_t wordCount;
        int32_t cachedIndex;
        int32_t error;
    };
    // The cached index may run from -1, meaning none, to 32 times the word count minus 1. With two
    // words 63 is accepted and 64 refused.
    const Case cases[] = {
        {"index far past one word", 1, 1000000, -100},
        {"index just past the words", 2, 64, -100},
        {"index below -1", 2, -2, -100},
        {"word count beyond the file", 0x40000000, 5, -100},
        {"last valid index", 2, 63, 0},
        {"no index", 2, -1, 0},
    };
    for (const Case& c : cases) {
        const Bytes damaged = WriteFile([&](HyperFile& f) {
            f.WriteUInt32(64);
            f.WriteUInt32(1);
            f.WriteUInt32(2);
            f.WriteUInt32(c.wordCount);
            f.WriteInt32(c.cachedIndex);
            // Two words are stored whatever count was written before them, so the row with
            // 0x40000000 promises far more than the file holds.
            const int32_t two[] = {-1, -1};
            f.WriteArray(two, HF_ARRAY_INT32, 4, 2);
        });
        HyperFile file;
        ASSERT_TRUE(OpenRead(file, damaged)) << c.what;
        SelectionSegmentRecord target;
        EXPECT_EQ(target.Read(file), c.error == 0) << c.what;
        EXPECT_EQ(file.GetError(), c.error) << c.what;
        if (c.error != 0) {
            // A refused record ends up empty: no words and index -1, so a later Test finds nothing
            // to look at.
            EXPECT_EQ(target.m_wordCount, 0u) << c.what;
            EXPECT_EQ(target.m_cachedIndex, -1) << c.what;
            EXPECT_EQ(target.Test(5), 0u) << c.what;
        }
    }
}

TEST(C4DRangeTable, FindRangeWithHints)
{
    // The third number is the position of the range's first value in a run that skips the gaps.
    // 0..4 uses five values, so 10..12 starts at 5, and its three values put the next range at 8.
    const WeightRange ranges[] = {{0, 4, 0}, {10, 12, 5}, {20, 20, 8}, {30, 39, 9}, {50, 60, 19}};
    const int32_t n = 5;
    int32_t hint = 0;
    for (int32_t point = -3; point < 65; ++point) {
        // The expected range comes from a plain scan over the whole table, independent of the
        // hint.
        int32_t expected = -1;
        for (int32_t r = 0; r < n; ++r)
            if (point >= ranges[r].first && point <= ranges[r].last) expected = r;
        // A hint only suggests where to begin. Hint 7 lies beyond the five ranges, yet the result
        // must be the same, and the hint must come back within 0 to 4 even on a miss.
        for (int32_t startHint : {0, 2, 4, 7}) {
            hint = startHint;
            WeightRange found;
            const bool hit = FindRange(ranges, n, hint, point, found);
            ASSERT_EQ(hit, expected >= 0) << point << " hint " << startHint;
            if (hit) {
                EXPECT_EQ(found.valueIndex, ranges[expected].valueIndex) << point;
            }
            EXPECT_GE(hint, 0);
            EXPECT_LT(hint, n);
        }
    }
    WeightRange found;
    // With no ranges, the call must report a miss without looking at an entry.
    EXPECT_FALSE(FindRange(ranges, 0, hint, 1, found));
}

TEST(C4DParameterId, EqualityLevelsAndRecords)
{
    // The two paths leave the data type 0 at opposite levels, and 0 matches any type. The creators
    // 0 and 5 differ at the second level without affecting equality.
    ParameterId a(ParameterLevel{1000, 19, 0});
    a.Append(ParameterLevel{1001, 0, 0});
    ParameterId b(ParameterLevel{1000, 0, 0});
    b.Append(ParameterLevel{1001, 19, 5});
    ParameterId single(ParameterLevel{1000, 19, 0});
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_TRUE(b.IsEqual(a));
    EXPECT_FALSE(a.IsEqual(single));
    EXPECT_FALSE(single.IsEqual(a));
    // Types 19 and 15 are both set, so this time the difference counts.
    ParameterId otherType(ParameterLevel{1000, 15, 0});
    EXPECT_FALSE(single.IsEqual(otherType));

    ParameterId path(ParameterLevel{10, 0, 0});
    path.Append(ParameterLevel{20, 0, 0});
    path.Append(ParameterLevel{0, 0, 0});
    // Level -1 asks for the deepest level whose id is not 0. That is 20 here, although a third
    // level is stored, which is also why the depth is 2 while the level count is 3.
    EXPECT_EQ(path.GetLevel(-1).id, 20);
    EXPECT_EQ(path.GetLevel(7).id, 0);
    // Comparing addresses shows that an empty path answers the shared empty level, not a temporary
    // of its own.
    EXPECT_EQ(&ParameterId().GetLevel(-1), &EmptyParameterLevel());
    EXPECT_EQ(path.GetDepth(), 2);

    ParameterId copy(path);
    EXPECT_EQ(copy.GetLevelCount(), 3);
    EXPECT_TRUE(copy.IsEqual(path));

    // A stored level of id 0 ends the path that is written.
    ParameterId gap(ParameterLevel{5, 19, 3});
    gap.Append(ParameterLevel{0, 0, 0});
    gap.Append(ParameterLevel{7, 0, 0});
    const Bytes written = WriteFile([&](HyperFile& f) { gap.Write(f); });
    // The old level 99 must be replaced by the read, not kept in front of the new ones.
    ParameterId back(ParameterLevel{99, 0, 0});
    {
        HyperFile file;
        ASSERT_TRUE(OpenRead(file, written));
        ASSERT_TRUE(back.Read(file));
        EXPECT_EQ(file.GetError(), 0);
    }
    EXPECT_EQ(back.GetLevelCount(), 1);
    EXPECT_EQ(back.GetLevel(0).id, 5);
    EXPECT_EQ(back.GetLevel(0).dtype, 19);
    EXPECT_EQ(back.GetLevel(0).creator, 3);

    // A record of level 1 has no creators.
    const Bytes level1 = WriteFile([](HyperFile& f) {
        // The second argument is the chunk level. At level 1 each entry is an id and a data type,
        // so the creator must come out as 0.
        f.WriteChunkStart(1, 1);
        f.WriteInt32(2);
        f.WriteInt32(11);
        f.WriteInt32(19);
        f.WriteInt32(12);
        f.WriteInt32(15);
        f.WriteChunkEnd();
    });
    {
        HyperFile file;
        ASSERT_TRUE(OpenRead(file, level1));
        ASSERT_TRUE(back.Read(file));
    }
    ASSERT_EQ(back.GetLevelCount(), 2);
    EXPECT_EQ(back.GetLevel(1).id, 12);
    EXPECT_EQ(back.GetLevel(1).dtype, 15);
    EXPECT_EQ(back.GetLevel(1).creator, 0);

    // Parameters of an element go through its container.
    Thing thing;
    ASSERT_TRUE(thing.SetParameter(ParameterId(ParameterLevel{300, 0, 0}), GeValue(int32_t(8))));
    GeValue out;
    ASSERT_TRUE(thing.GetParameterById(300, out));
    EXPECT_EQ(out.GetInt32(), 8);
    // The lookup succeeds even for an absent id and overwrites the 8 still held from the previous
    // call.
    ASSERT_TRUE(thing.GetParameterById(301, out));
    EXPECT_EQ(out.GetType(), 0) << "an absent id answers the empty value";

    // A count beyond the file and a chunk of another id.
    const Bytes huge = WriteFile([](HyperFile& f) {
        f.WriteChunkStart(1, 2);
        // The chunk claims a hundred million levels and ends right there, so the count must be
        // checked against the data before it is used.
        f.WriteInt32(100000000);
        f.WriteChunkEnd();
    });
    const Bytes other = WriteFile([](HyperFile& f) {
        f.WriteChunkStart(2, 2);
        f.WriteInt32(1);
        f.WriteChunkEnd();
    });
    HyperFile hugeFile;
    ASSERT_TRUE(OpenRead(hugeFile, huge));
    EXPECT_FALSE(back.Read(hugeFile));
    EXPECT_EQ(hugeFile.GetError(), -100);
    HyperFile otherFile;
    ASSERT_TRUE(OpenRead(otherFile, other));
    EXPECT_FALSE(back.Read(otherFile));
    // A chunk of another id returns false but leaves the error at 0, so a caller can tell a
    // foreign chunk from a damaged one, which gives -100.
    EXPECT_EQ(otherFile.GetError(), 0);
}
