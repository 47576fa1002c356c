// Malformed HyperFiles: bad lengths, truncation and deep nesting end in an
// error code, without a crash and without allocating after a length the
// file does not hold.
#include "HyperFileWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

using namespace Tessarine::c4dfile;

namespace
{

using MalformedBytes = std::vector<uint8_t>;

// Counts the largest block the library asks for.
class MalformedCountingHost : public Host
{
public:
    void* MemAlloc(int64_t size) override
    {
        Note(size);
        return Host::MemAlloc(size);
    }
    void* MemAllocClear(int64_t size) override
    {
        Note(size);
        return Host::MemAllocClear(size);
    }
    int64_t largest = 0;

private:
    void Note(int64_t size) { largest = std::max(largest, size); }
};

// The host is a member, so it exists before SetUp installs it and is still alive when TearDown
// removes it. Files and containers local to a test body are destroyed before TearDown, while this
// host is installed.
class HyperFileMalformedTest : public ::testing::Test
{
protected:
    void SetUp() override { SetHost(&m_host); }
    void TearDown() override { SetHost(nullptr); }
    MalformedCountingHost m_host;
};

// Builds a file image with a valid 13-byte header, so that opening succeeds and any failure comes
// from the parts. The version matters to the layout that the reader expects for typed arrays.
MalformedBytes MalformedFile(std::initializer_list<MalformedBytes> parts, int32_t version = 13000)
{
    MalformedBytes bytes = {'Q', 'C', '4', 'D', 'C', '4', 'D', '6'};
    // Writes the version with the highest byte first: 13000 becomes 0, 0, 0x32, 0xC8.
    for (int s = 24; s >= 0; s -= 8) bytes.push_back(uint8_t(version >> s));
    bytes.push_back(0);
    for (const MalformedBytes& p : parts) bytes.insert(bytes.end(), p.begin(), p.end());
    return bytes;
}

MalformedBytes MalformedBE32(int32_t v)
{
    // The conversion to unsigned makes the shifts well defined for negative values; -8 gives FF FF
    // FF F8.
    return {uint8_t(uint32_t(v) >> 24), uint8_t(uint32_t(v) >> 16), uint8_t(uint32_t(v) >> 8), uint8_t(v)};
}

void MalformedAppend(MalformedBytes& bytes, std::initializer_list<MalformedBytes> parts)
{
    for (const MalformedBytes& p : parts) bytes.insert(bytes.end(), p.begin(), p.end());
}

const MalformedBytes kHuge = MalformedBE32(0x7FFFFFF0);
const MalformedBytes kNegative = MalformedBE32(-8);

// Lengths from the file that are negative or beyond the bytes left: -100
// before any block of that size is asked for.
TEST_F(HyperFileMalformedTest, LengthsAreCheckedBeforeAllocating)
{
    using Op = std::function<bool(HyperFile&)>;
    const Op readString = [](HyperFile& f) {
        GeString s;
        return f.ReadString(s);
    };
    // The pointer starts as null so that HostFree gets a defined value even if the failed read
    // never sets it. The other array readers below follow the same pattern.
    const Op readMemory = [](HyperFile& f) {
        void* d = nullptr;
        int32_t n = 0;
        const bool ok = f.ReadMemory(d, n);
        HostFree(d);
        return ok;
    };
    const Op readContainer = [](HyperFile& f) {
        GeContainer c;
        return f.ReadContainer(c, true);
    };
    // No chunk is opened first, so skipping starts right at the malformed value. The trailing 2 in
    // these cases is a chunk end marker: a reader that passed over the bad length could find it
    // and wrongly succeed.
    const Op skipChunk = [](HyperFile& f) { return f.SkipToChunkEnd(); };
    const Op readVectors = [](HyperFile& f) {
        double* v = nullptr;
        int32_t n = 0;
        const bool ok = f.ReadVectorArray(v, n);
        HostFree(v);
        return ok;
    };
    const Op readPolygons = [](HyperFile& f) {
        int32_t* v = nullptr;
        int32_t n = 0;
        const bool ok = f.ReadPolygonArray(v, n);
        HostFree(v);
        return ok;
    };
    const Op readShorts = [](HyperFile& f) {
        int16_t* v = nullptr;
        int32_t n = 0;
        const bool ok = f.ReadInt16Array(v, n);
        HostFree(v);
        return ok;
    };
    const Op readFloats = [](HyperFile& f) {
        float* v = nullptr;
        int32_t n = 0;
        const bool ok = f.ReadFloatArray(v, n);
        HostFree(v);
        return ok;
    };
    const Op readArray = [](HyperFile& f) {
        std::vector<int32_t> out(4);
        // The count asks for 2,147,483,628 bytes while out has room for four values, so the length
        // must be rejected before anything is stored.
        return f.ReadArray(out.data(), HF_ARRAY_INT32, 4, 0x1FFFFFFB);
    };
    const Op readFilename = [](HyperFile& f) {
        GeFilename n;
        return f.ReadFilename(n);
    };
    struct Case {
        const char* what;
        MalformedBytes file;
        Op op;
    };
    // Each file has a single malformed value, or a container with one bad entry. At version 13000
    // a typed array has its length before the kind byte, while the 11000 cases put the kind first.
    // A length of 0 at 13000 is bad because it leaves no room for the kind byte.
    const Case cases[] = {
        {"string, huge", MalformedFile({{130}, kHuge, {0, 'a'}}), readString},
        {"string, negative", MalformedFile({{130}, kNegative}), readString},
        {"file name, huge", MalformedFile({{131}, kHuge}), readFilename},
        {"memory, huge", MalformedFile({{128}, kHuge, {1, 2, 3}}), readMemory},
        {"memory, negative", MalformedFile({{128}, kNegative}), readMemory},
        {"large memory, beyond the file", MalformedFile({{139, 0, 0, 0, 0, 0x7F, 0, 0, 0}}), readMemory},
        {"large memory, negative", MalformedFile({{139, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}), readMemory},
        {"typed array, huge", MalformedFile({{140}, kHuge, {3, 0, 0, 0, 1}}), readArray},
        {"typed array, no kind", MalformedFile({{140}, MalformedBE32(0), {3}}), readArray},
        {"old typed array, huge", MalformedFile({{140, 3}, kHuge}, 11000), readArray},
        {"vector array, huge", MalformedFile({{133}, kHuge}), readVectors},
        {"polygon array, huge", MalformedFile({{134}, kHuge, MalformedBE32(1)}), readPolygons},
        {"polygon array, negative", MalformedFile({{134}, kNegative, MalformedBE32(0)}), readPolygons},
        {"int16 array, huge", MalformedFile({{135}, kHuge}), readShorts},
        {"float array, huge", MalformedFile({{137}, kHuge}), readFloats},
        {"skipped memory, huge", MalformedFile({{128}, kHuge, {2}}), skipChunk},
        {"skipped string, negative", MalformedFile({{130}, kNegative, {2}}), skipChunk},
        {"skipped large memory, beyond the file", MalformedFile({{139, 0x7F, 0, 0, 0, 0, 0, 0, 0, 2}}), skipChunk},
        {"skipped old array, huge", MalformedFile({{140, 3}, kHuge, {2}}, 11000), skipChunk},
        {"flat container, string entry huge",
         MalformedFile({{132}, MalformedBE32(0), {15}, MalformedBE32(1), MalformedBE32(5), {130, 130}, kHuge}),
         readContainer},
        {"flat container, unknown entry type",
         MalformedFile({{132}, MalformedBE32(0), {15}, MalformedBE32(1), MalformedBE32(5), {21, 21, 1},
                        MalformedBE32(-1), {3}}),
         readContainer},
        {"flat container, end marker with another id",
         MalformedFile({{132}, MalformedBE32(0), {15}, MalformedBE32(1), MalformedBE32(4), {3}}), readContainer},
        {"chunk container, entry without its id tag",
         MalformedFile({{1}, MalformedBE32(132), MalformedBE32(1), {15}, MalformedBE32(1), {19}, MalformedBE32(1)}),
         readContainer},
        {"chunk container, another chunk id",
         MalformedFile({{1}, MalformedBE32(131), MalformedBE32(1), {15}, MalformedBE32(1), {2}}), readContainer},
        {"chunk container, string value huge",
         MalformedFile({{1}, MalformedBE32(132), MalformedBE32(1), {15}, MalformedBE32(1), {15}, MalformedBE32(2),
                        {15}, MalformedBE32(130), {130}, kHuge}),
         readContainer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One host serves all cases, so the maximum is cleared to keep an earlier case from
        // affecting this one.
        m_host.largest = 0;
        HyperFile in;
        ASSERT_TRUE(in.OpenMemory(kHyperFileSceneIdent, c.file.data(), int64_t(c.file.size())));
        EXPECT_FALSE(c.op(in));
        EXPECT_EQ(in.GetError(), -100);
        // Small working allocations are fine; the limit only has to be far below the claimed
        // lengths, which reach about 2 GB and more.
        EXPECT_LT(m_host.largest, 4096);
    }
}

// Every cut of a file whose values sit in one chunk fails with a code;
// the whole file reads.
TEST_F(HyperFileMalformedTest, TruncationAlwaysGivesAnErrorCode)
{
    MemoryBlock block;
    // The write flag has to be set before the block is handed to OpenMemoryWrite.
    block.flags = MemoryBlockWrite;
    {
        HyperFile out;
        ASSERT_TRUE(out.OpenMemoryWrite(kHyperFileSceneIdent, block));
        // This outer chunk encloses all the other values, and its end marker is the last thing
        // written. Any shorter file therefore lacks that marker, so no cut can pass for a complete
        // file, even one that falls exactly between two values.
        out.WriteChunkStart(1, 0);
        out.WriteInt32(5);
        out.WriteString(GeString("truncate me", EncodingCodePage));
        GeContainer c(2);
        c.SetMatrix(1, GeMatrix());
        c.SetString(2, GeString("x", EncodingCodePage));
        GeContainer inner(4);
        inner.SetFloat(9, 0.5);
        c.SetContainer(3, inner);
        out.WriteContainer(c);
        const int64_t longs[] = {1, 2, 3};
        out.WriteArray(longs, HF_ARRAY_INT64, 8, 3);
        out.WriteChunkStart(2, 0);
        out.WriteTime(BaseTime(1, 3));
        out.WriteChunkEnd();
        out.WriteMemory("abcdef", 6);
        out.WriteChunkEnd();
        ASSERT_TRUE(out.Close());
    }
    MalformedBytes bytes;
    const uint8_t* data = nullptr;
    int32_t size = 0;
    // The written data comes back in pieces, and OpenMemory needs one contiguous range, so they
    // are joined here. The copy also has to be complete before the block is released.
    for (int32_t i = 0; GetMemoryBlockChunk(block, i, data, size) && data; ++i) bytes.insert(bytes.end(), data, data + size);
    ReleaseMemoryBlock(block);

    // Starts at 14 bytes, the header plus the first tag, and goes up to the full size. The last
    // pass is the control: the uncut file must read without failing.
    for (size_t cut = 14; cut <= bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        HyperFile in;
        ASSERT_TRUE(in.OpenMemory(kHyperFileSceneIdent, bytes.data(), int64_t(cut)));
        std::vector<std::string> lines;
        const bool ok = walk::Walk(in, nullptr, lines, false);
        EXPECT_EQ(ok, cut == bytes.size());
        if (cut < bytes.size()) {
            EXPECT_NE(in.GetError(), 0);
        }

        // The same cut skipped as a chunk, and walked by ReadChunks.
        HyperFile skip;
        ASSERT_TRUE(skip.OpenMemory(kHyperFileSceneIdent, bytes.data(), int64_t(cut)));
        int32_t tag = 0, id = 0, level = 0;
        // The tag and header have to be consumed first so that SkipToChunkEnd starts inside the
        // chunk. Cuts too short to hold them do not reach the skip.
        if (skip.ReadValueTag(tag) && skip.ReadChunkHeader(id, level)) {
            EXPECT_EQ(skip.SkipToChunkEnd(), cut == bytes.size());
            if (cut < bytes.size()) {
                EXPECT_NE(skip.GetError(), 0);
            }
        }
    }
}

// A chunk's content that ends with the file: ReadChunks records -3.
TEST_F(HyperFileMalformedTest, ReadChunksAtTheEndOfATruncatedFile)
{
    struct Ignore {
        bool Read(HyperFile*, int32_t, int32_t) { return false; }
    } handler;
    // The chunk itself is complete: id 7, level 0, one integer and its end marker. What is absent
    // is a further end marker for the content around it, so ReadChunks runs into the end of the
    // file while looking for the next tag.
    const MalformedBytes file =
        MalformedFile({{1}, MalformedBE32(7), MalformedBE32(0), {15}, MalformedBE32(3), {2}});
    HyperFile in;
    ASSERT_TRUE(in.OpenMemory(kHyperFileSceneIdent, file.data(), int64_t(file.size())));
    EXPECT_FALSE(in.ReadChunks(handler, true));
    EXPECT_EQ(in.GetError(), -3);
}

// Builds containers in the flat form, each one the only entry of the container around it. The
// depth must be at least 1, because the five removals below need a level to take bytes from.
MalformedBytes MalformedNestedFlat(int depth)
{
    MalformedBytes bytes;
    for (int i = 0; i < depth; ++i) {
        bytes.push_back(132);
        const MalformedBytes len = MalformedBE32(0), id = MalformedBE32(i), entry = MalformedBE32(1);
        bytes.insert(bytes.end(), len.begin(), len.end());
        bytes.push_back(15);
        bytes.insert(bytes.end(), id.begin(), id.end());
        bytes.insert(bytes.end(), entry.begin(), entry.end());
        bytes.push_back(132); // entry type: a nested container follows
    }
    // The loop gives every level an entry id and an entry type, but the innermost has nothing to
    // hold. These five removals drop its four id bytes and one type byte, leaving it empty.
    bytes.pop_back();
    bytes.pop_back();
    bytes.pop_back();
    bytes.pop_back();
    bytes.pop_back();
    for (int i = 0; i < depth; ++i) {
        // Each level ends with id -1 and type 3, innermost first. For a depth of 1 the result is
        // 132, a zero length, 15, a zero id, then FF FF FF FF and 3.
        const MalformedBytes end = MalformedBE32(-1);
        bytes.insert(bytes.end(), end.begin(), end.end());
        bytes.push_back(3);
    }
    return bytes;
}


// Ten thousand levels of nesting: containers in either form stop at the
// depth bound with -100; plain chunks are skipped without recursion.
TEST_F(HyperFileMalformedTest, DeepNesting)
{
    // Builds the same nesting with each container as a chunk. The entry id and type are written
    // only if another level follows, so nothing has to be removed afterwards; one end marker per
    // level closes them all.
    auto chunkContainers = [](int depth) {
        MalformedBytes bytes;
        for (int i = 0; i < depth; ++i) {
            MalformedAppend(bytes, {{1}, MalformedBE32(132), MalformedBE32(1), {15}, MalformedBE32(i)});
            if (i + 1 < depth) MalformedAppend(bytes, {{15}, MalformedBE32(1), {15}, MalformedBE32(132)});
        }
        for (int i = 0; i < depth; ++i) bytes.push_back(2);
        return bytes;
    };
    struct Case {
        const char* what;
        int depth;
        MalformedBytes body;
        bool ok;
    };
    // Depths 128 and 129 fix the bound exactly, and it is the same for both forms. Depth 10,000
    // checks that the bound takes effect long before recursion could exhaust the stack.
    const Case cases[] = {
        {"flat, 10000", 10000, MalformedNestedFlat(10000), false},
        {"flat, 128", 128, MalformedNestedFlat(128), true},
        {"flat, 129", 129, MalformedNestedFlat(129), false},
        {"chunk form, 10000", 10000, chunkContainers(10000), false},
        {"chunk form, 128", 128, chunkContainers(128), true},
        {"chunk form, 129", 129, chunkContainers(129), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MalformedBytes file = MalformedFile({c.body});
        HyperFile in;
        ASSERT_TRUE(in.OpenMemory(kHyperFileSceneIdent, file.data(), int64_t(file.size())));
        GeContainer container;
        EXPECT_EQ(in.ReadContainer(container, true), c.ok);
        EXPECT_EQ(in.GetError(), c.ok ? 0 : -100);
        // The nesting count must return to 0 after a failure too. A level that left without
        // undoing its count would make later reads on the same file reach the bound early.
        EXPECT_EQ(in.GetNesting(), 0);
        if (c.ok) {
            // The deepest container holds no entries; every level above one.
            int levels = 1;
            // Follows the first entry of each container down to the one that has none. The
            // outermost counts as level 1, so a depth of 128 takes 127 steps.
            for (const GeContainer* at = &container; at->GetFirst(); at = at->GetFirst()->value.GetContainer())
                ++levels;
            EXPECT_EQ(levels, c.depth);
        }
    }

    // 10,000 nested plain chunks: skipped in one loop.
    MalformedBytes chunks;
    for (int i = 0; i < 10000; ++i) MalformedAppend(chunks, {{1}, MalformedBE32(i), MalformedBE32(0)});
    chunks.insert(chunks.end(), 10000, 2);
    // The integer after the last end marker shows where skipping stopped: reading 6 is only
    // possible if exactly the outermost chunk was consumed.
    const MalformedBytes file = MalformedFile({chunks, {15}, MalformedBE32(6)});
    HyperFile in;
    ASSERT_TRUE(in.OpenMemory(kHyperFileSceneIdent, file.data(), int64_t(file.size())));
    int32_t tag = 0, id = 0, level = 0;
    // Only the outermost start is read by hand. The skip then meets 9,999 further starts and
    // 10,000 end markers, and has to match them by counting.
    ASSERT_TRUE(in.ReadValueTag(tag) && in.ReadChunkHeader(id, level));
    EXPECT_TRUE(in.SkipToChunkEnd());
    int32_t after = 0;
    EXPECT_TRUE(in.ReadInt32(after));
    EXPECT_EQ(after, 6);

    // Writing nests as deep as reading allows, and no deeper.
    for (int depth : {128, 129}) {
        GeContainer top(0);
        GeContainer* at = &top;
        // top is already the first level, so the loop adds depth - 1 more. Continuing from the
        // pointer that InsertContainer returns puts each new container inside the one just stored
        // in the tree.
        for (int i = 1; i < depth; ++i) {
            at = at->InsertContainer(1, GeContainer(i));
            ASSERT_NE(at, nullptr);
        }
        MemoryBlock block;
        block.flags = MemoryBlockWrite;
        HyperFile out;
        ASSERT_TRUE(out.OpenMemoryWrite(kHyperFileSceneIdent, block));
        // At 129 the write itself must report failure, so that no file is produced that
        // ReadContainer would later refuse.
        EXPECT_EQ(out.WriteContainer(top), depth == 128) << depth;
        // The result is not checked because the write has deliberately failed in one of the two
        // passes. The block is released in both.
        out.Close();
        ReleaseMemoryBlock(block);
    }
}

} // namespace
