// HyperFile: header forms, value bytes, chunks and skipping, arrays, the
// first-error rule.
#include "HyperFileWalk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace Tessarine::c4dfile;

namespace
{

using HyperBytes = std::vector<uint8_t>;

// The bytes a HyperFile writes after its 13-byte header.
HyperBytes HyperWritten(const std::function<void(HyperFile&)>& body, int32_t ident = kHyperFileSceneIdent,
                        bool wholeFile = false)
{
    // The block must carry the write flag before OpenMemoryWrite gets it, and it outlives the
    // HyperFile so that its contents can be collected afterwards.
    MemoryBlock block;
    block.flags = MemoryBlockWrite;
    HyperBytes bytes;
    {
        HyperFile out;
        // A failed open gives an empty vector, which shows up as a mismatch in the comparing test.
        if (!out.OpenMemoryWrite(ident, block)) return bytes;
        body(out);
        out.Close();
    }
    const uint8_t* data = nullptr;
    int32_t size = 0;
    // The memory block hands out its contents in pieces, so they are joined in index order until
    // the call fails or yields a null pointer.
    for (int32_t i = 0; GetMemoryBlockChunk(block, i, data, size) && data; ++i) bytes.insert(bytes.end(), data, data + size);
    ReleaseMemoryBlock(block);
    // 13 is 4 bytes of magic, 4 of ident, 4 of version and 1 float byte. A file written with
    // kHyperFileBugsIdent has only the first 8 of these, so it must be asked for with wholeFile
    // set; otherwise the cut would eat into its values.
    if (!wholeFile && bytes.size() >= 13) bytes.erase(bytes.begin(), bytes.begin() + 13);
    return bytes;
}

// A QC4D header (doubles, version 13000 unless given) followed by `body`.
HyperBytes HyperFileOf(const HyperBytes& body, int32_t version = 13000, uint8_t floatByte = 0)
{
    HyperBytes bytes = {'Q', 'C', '4', 'D', 0x43, 0x34, 0x44, 0x36};
    // Big-endian, highest byte first: 13000 is 0x32C8 and gives 00 00 32 C8.
    for (int s = 24; s >= 0; s -= 8) bytes.push_back(uint8_t(version >> s));
    bytes.push_back(floatByte);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// Four big-endian bytes. The cast to unsigned keeps the shifts well defined for negative values:
// -7 becomes FF FF FF F9.
HyperBytes HyperBE32(int32_t v)
{
    return {uint8_t(uint32_t(v) >> 24), uint8_t(uint32_t(v) >> 16), uint8_t(uint32_t(v) >> 8), uint8_t(v)};
}

HyperBytes HyperCat(std::initializer_list<HyperBytes> parts)
{
    HyperBytes out;
    for (const HyperBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Edge-case bytes of the single values.
TEST(HyperFileTest, ValueBytes)
{
    struct Case {
        const char* what;
        std::function<void(HyperFile&)> write;
        HyperBytes bytes;
    };
    // Values without a finite form in the file's float width are expected as zero bytes: NaN,
    // infinity, and 1e300 once the mode is single precision.
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // Each expectation starts with the tag byte, followed by the big-endian payload. String
    // lengths count bytes, not characters: "abc" is three 16-bit units, hence 6. A container is
    // stored as a chunk with id 0x84 and level 1, whose first value is an int32 holding the
    // container's own id.
    const Case cases[] = {
        {"int32", [](HyperFile& f) { f.WriteInt32(0x01020304); }, {0x0F, 1, 2, 3, 4}},
        {"real double", [](HyperFile& f) { f.WriteReal(1.5); }, {0x13, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0}},
        {"real float", [](HyperFile& f) { f.SetFloatMode(1), f.WriteReal(1.5); }, {0x13, 0x3F, 0xC0, 0, 0}},
        {"real NaN", [nan](HyperFile& f) { f.WriteReal(nan); }, {0x13, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"real infinity", [inf](HyperFile& f) { f.WriteReal(-inf); }, {0x13, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"real float overflow", [](HyperFile& f) { f.SetFloatMode(1), f.WriteReal(1e300); }, {0x13, 0, 0, 0, 0}},
        {"string abc", [](HyperFile& f) { f.WriteString(GeString("abc", EncodingCodePage)); },
         {0x82, 0, 0, 0, 6, 0, 0x61, 0, 0x62, 0, 0x63}},
        {"empty string", [](HyperFile& f) { f.WriteString(GeString()); }, {0x82, 0, 0, 0, 0}},
        {"empty container", [](HyperFile& f) { f.WriteContainer(GeContainer(5)); },
         {0x01, 0, 0, 0, 0x84, 0, 0, 0, 1, 0x0F, 0, 0, 0, 5, 0x02}},
        {"bool", [](HyperFile& f) { f.WriteBool(7), f.WriteBool(0); }, {21, 1, 21, 0}},
        {"uint8 uint32", [](HyperFile& f) { f.WriteUInt8(0xFE), f.WriteUInt32(0xFFFFFFFF); },
         {12, 0xFE, 16, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"int64", [](HyperFile& f) { f.WriteInt64(0x0102030405060708); }, {17, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"time", [](HyperFile& f) { f.SetFloatMode(1), f.WriteTime(BaseTime(3, 1)); },
         {22, 0x40, 0x40, 0, 0, 0x3F, 0x80, 0, 0}},
        {"vector float", [](HyperFile& f) { f.SetFloatMode(1), f.WriteVector(GeVector(1, -2, 0)); },
         {23, 0x3F, 0x80, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0}},
        {"memory", [](HyperFile& f) { f.WriteMemory("\x01\x02", 2); }, {0x80, 0, 0, 0, 2, 1, 2}},
        {"int16 array", [](HyperFile& f) {
             // The array's length counts the kind byte as well as the elements: 1 + 2 * 2 = 5,
             // then kind 2, then 00 01 and FF FE.
             const int16_t v[] = {1, -2};
             f.WriteArray(v, HF_ARRAY_INT16, 2, 2);
         },
         {140, 0, 0, 0, 5, 2, 0, 1, 0xFF, 0xFE}},
        {"strided float array", [](HyperFile& f) {
             // A stride of 8 over 4-byte floats steps past every second element, so the 99s must
             // not reach the file. The length is 1 + 2 * 4 = 9.
             const float v[] = {1.0f, 99.0f, -2.0f, 99.0f};
             f.WriteArray(v, HF_ARRAY_FLOAT, 8, 2);
         },
         {140, 0, 0, 0, 9, 5, 0x3F, 0x80, 0, 0, 0xC0, 0, 0, 0}},
        {"chunk", [](HyperFile& f) { f.WriteChunkStart(0x0A0B, 3), f.WriteChunkEnd(); },
         {1, 0, 0, 0x0A, 0x0B, 0, 0, 0, 3, 2}},
    };
    // HyperWritten opens a fresh file for each case, so a float mode set in one does not carry
    // over to the next.
    for (const Case& c : cases) EXPECT_EQ(HyperWritten(c.write), c.bytes) << c.what;

    // A container entry holding a pointer is left out of the record.
    GeContainer withPointer(1);
    // Only the address of this variable is needed, to make an entry of pointer type.
    int anything = 0;
    withPointer.SetValue(3, GeValue(static_cast<void*>(&anything)));
    withPointer.SetInt32(4, 9);
    const HyperBytes bytes = HyperWritten([&](HyperFile& f) { f.WriteContainer(withPointer); });
    // An entry is three tagged int32 here: its id 4, its stored type 15 and its value 9. Entry 3
    // leaves no trace at all, not even its id, so a reader sees a container with one entry.
    const HyperBytes expected = HyperCat({{1, 0, 0, 0, 0x84, 0, 0, 0, 1, 0x0F, 0, 0, 0, 1}, {0x0F}, HyperBE32(4), {0x0F},
                                          HyperBE32(15), {0x0F}, HyperBE32(9), {2}});
    EXPECT_EQ(bytes, expected);
}

TEST(HyperFileTest, HeaderForms)
{
    // With nothing written the file is just the header: magic, ident, version 13000 (0x32C8) and
    // float byte 0 for doubles.
    EXPECT_EQ(HyperWritten([](HyperFile&) {}, kHyperFileSceneIdent, true),
              (HyperBytes{'Q', 'C', '4', 'D', 'C', '4', 'D', '6', 0, 0, 0x32, 0xC8, 0}));
    // This ident gives the short header without version or float byte, and reals are then written
    // in single precision: 1.0 is 3F 80 00 00.
    EXPECT_EQ(HyperWritten([](HyperFile& f) { f.WriteReal(1.0); }, kHyperFileBugsIdent, true),
              (HyperBytes{'X', 'C', '4', 'D', 0, 0, 0, 0, 0x13, 0x3F, 0x80, 0, 0}));

    struct Case {
        const char* magic;
        int32_t ident;   // in the file
        int32_t openAs;  // given to Open
        HyperBytes rest; // after the two int32
        // The version and float mode are compared only when error is 0; the rows that fail carry
        // zeros there as filler.
        int32_t error, version, floatMode;
    };
    // Only the QC4D form stores a version and a float byte, so the other accepted magics report
    // the fixed version 6000, and their first letter decides the float mode. An ident other than
    // the one asked for, a QC4D header cut before its float byte and an unknown first letter are
    // all refused with -100.
    const Case cases[] = {
        {"QC4D", kHyperFileSceneIdent, kHyperFileSceneIdent, HyperCat({HyperBE32(13000), {0}}), 0, 13000, 0},
        {"QC4D", kHyperFileSceneIdent, kHyperFileSceneIdent, HyperCat({HyperBE32(9000), {0xFF}}), 0, 9000, 1},
        {"QC4D", kHyperFileSceneIdent, 0x12345678, HyperCat({HyperBE32(13000), {0}}), -100, 0, 0},
        {"QC4D", kHyperFileSceneIdent, kHyperFileSceneIdent, HyperBE32(13000), -100, 0, 0},
        {"YC4D", kHyperFileSceneIdent, kHyperFileSceneIdent, {}, 0, 6000, 0},
        {"XC4D", kHyperFileSceneIdent, kHyperFileSceneIdent, {}, 0, 6000, 1},
        {"XC4D", 0, 0, {}, 0, 6000, 1},
        {"6C4D", kHyperFileSceneIdent, kHyperFileSceneIdent, {}, 0, 6000, 1},
        {"AC4D", kHyperFileSceneIdent, kHyperFileSceneIdent, {}, 0, 6000, 1},
        {"8C4D", kHyperFileSceneIdent, kHyperFileSceneIdent, {}, 0, 6000, 1},
        {"ZC4D", kHyperFileSceneIdent, kHyperFileSceneIdent, {}, -100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.magic) + " " + std::to_string(c.openAs));
        // The range stops after four characters, so the literal's terminating zero stays out of
        // the file.
        const HyperBytes bytes = HyperCat({HyperBytes(c.magic, c.magic + 4), HyperBE32(c.ident), c.rest});
        HyperFile in;
        EXPECT_EQ(in.OpenMemory(c.openAs, bytes.data(), int64_t(bytes.size())), c.error == 0);
        EXPECT_EQ(in.GetError(), c.error);
        if (c.error == 0) {
            EXPECT_EQ(in.GetFileVersion(), c.version);
            EXPECT_EQ(in.GetFloatMode(), c.floatMode);
        }
    }
    // All three lengths end before the 8 bytes of magic and ident are complete.
    for (size_t size : {0, 4, 7}) {
        const HyperBytes bytes = {'Q', 'C', '4', 'D', 'C', '4', 'D'};
        HyperFile in;
        EXPECT_FALSE(in.OpenMemory(kHyperFileSceneIdent, bytes.data(), int64_t(size)));
        EXPECT_EQ(in.GetError(), -100) << size;
    }
}

// A handler that takes chunks of one id and reads an int32 from them.
struct HyperTakeOne {
    int32_t id = 0;
    std::vector<int32_t> seen;
    // Returning false for a foreign id must leave the reader untouched, since ReadChunks then
    // skips the chunk from that position. Once the value is taken, SkipToChunkEnd consumes the
    // rest of the chunk including its end tag, so the next read starts at the following sibling.
    bool Read(HyperFile* f, int32_t chunkId, int32_t)
    {
        if (chunkId != id) return false;
        int32_t v = 0;
        if (!f->ReadInt32(v)) return false;
        seen.push_back(v);
        return f->SkipToChunkEnd();
    }
};

TEST(HyperFileTest, ReadChunksSkipsUnknownChunks)
{
    const HyperBytes body = HyperWritten([](HyperFile& f) {
        f.WriteChunkStart(10, 0);
        f.WriteChunkStart(99, 0); // unknown: every kind of value inside
        f.WriteInt32(1);
        f.WriteReal(2);
        f.WriteString(GeString("skip me", EncodingCodePage));
        GeContainer c(3);
        c.SetVector(1, GeVector(1, 2, 3));
        f.WriteContainer(c);
        const double d[] = {1, 2, 3};
        f.WriteArray(d, HF_ARRAY_DOUBLE, 8, 3);
        f.WriteMatrix(GeMatrix());
        f.WriteTime(BaseTime(1, 2));
        f.WriteMemory("abc", 3);
        // A chunk nested in the unknown one: skipping has to follow the nesting, or the end of 98
        // would be taken for the end of 99.
        f.WriteChunkStart(98, 1);
        f.WriteBool(1);
        f.WriteChunkEnd();
        f.WriteChunkEnd();
        // The known chunk comes after the unknown one, so 42 is found only if the skip stopped at
        // exactly the right byte.
        f.WriteChunkStart(5, 0);
        f.WriteInt32(42);
        f.WriteChunkEnd();
        f.WriteChunkEnd();
    });
    const HyperBytes file = HyperFileOf(body);
    HyperFile in;
    ASSERT_TRUE(in.OpenMemory(kHyperFileSceneIdent, file.data(), int64_t(file.size())));
    // ReadChunks expects to stand among the children, so the start tag and header of the outer
    // chunk 10 are consumed first.
    EXPECT_TRUE(in.ExpectValueTag(HF_TAG_CHUNK_START));
    int32_t id = 0, level = 0;
    EXPECT_TRUE(in.ReadChunkHeader(id, level));
    HyperTakeOne handler{5, {}};
    EXPECT_TRUE(in.ReadChunks(handler, true));
    EXPECT_EQ(handler.seen, std::vector<int32_t>{42});
    EXPECT_EQ(in.GetError(), 0);
    // Nothing is left because ReadChunks also consumed the end tag of chunk 10.
    EXPECT_EQ(in.GetBytesLeft(), 0);

    // Without continuing, the first unhandled chunk ends the walk.
    HyperFile again;
    ASSERT_TRUE(again.OpenMemory(kHyperFileSceneIdent, file.data(), int64_t(file.size())));
    again.ExpectValueTag(HF_TAG_CHUNK_START);
    again.ReadChunkHeader(id, level);
    HyperTakeOne none{5, {}};
    // The call still reports success: stopping at chunk 99 is not an error, but chunk 5 behind it
    // is never offered to the handler.
    EXPECT_TRUE(again.ReadChunks(none, false));
    EXPECT_TRUE(none.seen.empty());
}

TEST(HyperFileTest, ChunkDataAndBadTags)
{
    // A chunk whose content is 10 bytes: an int32 and an int32 with a tag.
    const HyperBytes content = HyperCat({{15}, HyperBE32(1), {15}, HyperBE32(2)});
    // There is no start tag, so the reader stands inside a chunk as it would after
    // ReadChunkHeader. The 2 is the end tag, and the 15 begins an int32 outside the chunk.
    const HyperBytes file = HyperFileOf(HyperCat({content, {2, 15}, HyperBE32(77)}));
    for (bool excludeEnd : {true, false}) {
        HyperFile in;
        ASSERT_TRUE(in.OpenMemory(kHyperFileSceneIdent, file.data(), int64_t(file.size())));
        void* data = nullptr;
        int32_t length = 0;
        // The end tag is consumed in both modes; excludeEnd only decides whether it is part of the
        // returned data, 10 bytes against 11. Reading 77 afterwards shows this.
        EXPECT_TRUE(in.ReadChunkData(data, length, excludeEnd));
        HyperBytes expected = content;
        if (!excludeEnd) expected.push_back(2);
        ASSERT_EQ(length, int32_t(expected.size()));
        EXPECT_EQ(0, std::memcmp(data, expected.data(), expected.size()));
        // The buffer belongs to the caller and goes back through HostFree.
        HostFree(data);
        int32_t after = 0;
        EXPECT_TRUE(in.ReadInt32(after));
        EXPECT_EQ(after, 77);
    }

    // Tag 7 inside a chunk: skipping fails with -100, and the error stays.
    const HyperBytes bad = HyperFileOf(HyperBytes{15, 0, 0, 0, 1, 7, 0, 2, 15, 0, 0, 0, 5});
    HyperFile in;
    ASSERT_TRUE(in.OpenMemory(kHyperFileSceneIdent, bad.data(), int64_t(bad.size())));
    EXPECT_FALSE(in.SkipToChunkEnd());
    EXPECT_EQ(in.GetError(), -100);
    int32_t v = 0;
    // The first error blocks later reads, even though more bytes follow.
    EXPECT_FALSE(in.ReadInt32(v));
    EXPECT_EQ(in.GetError(), -100);

    // ReadChunks meeting a value where a chunk should start: -103.
    HyperFile walk;
    ASSERT_TRUE(walk.OpenMemory(kHyperFileSceneIdent, bad.data(), int64_t(bad.size())));
    HyperTakeOne handler{1, {}};
    EXPECT_FALSE(walk.ReadChunks(handler, true));
    EXPECT_EQ(walk.GetError(), -103);

    // A value of another tag than asked: -100.
    HyperFile wrongTag;
    ASSERT_TRUE(wrongTag.OpenMemory(kHyperFileSceneIdent, bad.data(), int64_t(bad.size())));
    double d = 0;
    EXPECT_FALSE(wrongTag.ReadReal(d));
    EXPECT_EQ(wrongTag.GetError(), -100);

    // ReadChunkEnd on a file being written.
    HyperWritten([](HyperFile& f) {
        EXPECT_FALSE(f.ReadChunkEnd());
        EXPECT_EQ(f.GetError(), -4);
    });
}

// Arrays: widening between singles and doubles, the count checked, the
// layout of older files, strides.
TEST(HyperFileTest, ArraysWidenAndCheck)
{
    std::vector<float> singles(10);
    // Multiples of 0.5 are exact in both widths, so the widened values can be compared for
    // equality. The NaN at index 3 must come back as 0.0.
    for (int i = 0; i < 10; ++i) singles[size_t(i)] = 0.5f * float(i);
    singles[3] = std::numeric_limits<float>::quiet_NaN();
    const HyperBytes body = HyperWritten([&](HyperFile& f) { f.WriteArray(singles.data(), HF_ARRAY_FLOAT, 4, 10); });
    const HyperBytes file = HyperFileOf(body);
    {
        HyperFile in;
        ASSERT_TRUE(in.OpenMemory(kHyperFileSceneIdent, file.data(), int64_t(file.size())));
        double out[10];
        EXPECT_TRUE(in.ReadArray(out, HF_ARRAY_REAL, 8, 10));
        for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], i == 3 ? 0.0 : 0.5 * i);
    }
    {
        HyperFile in;
        ASSERT_TRUE(in.OpenMemory(kHyperFileSceneIdent, file.data(), int64_t(file.size())));
        double out[10];
        // Nine elements are asked for while ten are stored: the count must match exactly, and a
        // smaller one is not a partial read.
        EXPECT_FALSE(in.ReadArray(out, HF_ARRAY_DOUBLE, 8, 9));
        EXPECT_EQ(in.GetError(), -100);
    }
    {
        HyperFile in;
        ASSERT_TRUE(in.OpenMemory(kHyperFileSceneIdent, file.data(), int64_t(file.size())));
        int32_t out[10];
        // Same element size, but floats are not converted to integers.
        EXPECT_FALSE(in.ReadArray(out, HF_ARRAY_INT32, 4, 10));
        EXPECT_EQ(in.GetError(), -100);
    }
    {
        HyperFile in;
        ASSERT_TRUE(in.OpenMemory(kHyperFileSceneIdent, file.data(), int64_t(file.size())));
        int32_t out[10];
        // Kind 8 lies outside the kinds 1 to 6 that ArrayElementBytes knows.
        EXPECT_FALSE(in.ReadArray(out, 8, 4, 10));
        EXPECT_EQ(in.GetError(), -100);
    }
    // Older files: the kind byte first, then the element bytes; read into
    // a stride of 16 bytes.
    const HyperBytes old = HyperFileOf(HyperCat({{140, 3}, HyperBE32(8), HyperBE32(-7), HyperBE32(9)}), 11000);
    HyperFile in;
    ASSERT_TRUE(in.OpenMemory(kHyperFileSceneIdent, old.data(), int64_t(old.size())));
    // A stride of 16 bytes is four int32, so the second element lands at index 4 and the gaps keep
    // their zeros.
    int32_t strided[8] = {};
    EXPECT_TRUE(in.ReadArray(strided, HF_ARRAY_INT32, 16, 2));
    EXPECT_EQ(strided[0], -7);
    EXPECT_EQ(strided[4], 9);
    EXPECT_EQ(strided[1], 0);
}

TEST(HyperFileTest, LargeMemoryTag)
{
    // Tag 139 with a length of 2^31: refused without an error code.
    const HyperBytes huge = HyperFileOf(HyperBytes{139, 0, 0, 0, 0, 0x80, 0, 0, 0});
    HyperFile in;
    ASSERT_TRUE(in.OpenMemory(kHyperFileSceneIdent, huge.data(), int64_t(huge.size())));
    void* data = nullptr;
    int32_t size = 0;
    EXPECT_FALSE(in.ReadMemory(data, size));
    // Callers therefore have to look at the return value; the error code alone would not reveal
    // the refusal.
    EXPECT_EQ(in.GetError(), 0);
    EXPECT_EQ(data, nullptr);

    const HyperBytes small = HyperFileOf(HyperBytes{139, 0, 0, 0, 0, 0, 0, 0, 2, 0xAB, 0xCD});
    HyperFile ok;
    ASSERT_TRUE(ok.OpenMemory(kHyperFileSceneIdent, small.data(), int64_t(small.size())));
    EXPECT_TRUE(ok.ReadMemory(data, size));
    ASSERT_EQ(size, 2);
    EXPECT_EQ(static_cast<uint8_t*>(data)[1], 0xCD);
    HostFree(data);
}

} // namespace
