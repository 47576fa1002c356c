// HAP frames built by hand: sections, containers, second stages and chunks.
#include "video/HapDecode.h"

#include <gtest/gtest.h>
#include <snappy-c.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Tessarine::TessarineVideo;

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the number with its lowest byte first, the byte order of the sizes and offsets in a HAP
// frame.
void Put32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// A section: the short header when the size fits 24 bits, else the long one.
Bytes Section(uint8_t type, const Bytes& data, bool forceLong = false)
{
    Bytes out;
    if (data.size() < (1u << 24) && !forceLong) {
        // The size takes the first three bytes, lowest first, and the type the fourth: 64 bytes of
        // type 0xAB begin with 40 00 00 AB in hex. The size does not include the header.
        out = {uint8_t(data.size()), uint8_t(data.size() >> 8), uint8_t(data.size() >> 16), type};
    } else {
        // Three zero size bytes announce the long header, whose real size follows the type as a
        // 32-bit number.
        out = {0, 0, 0, type};
        Put32(out, uint32_t(data.size()));
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The i >> 5 term shifts the sequence every 32 bytes, so data copied from a wrong offset is likely
// to differ. With seed 1, byte 32 is 1 + 224 + 1 = 226.
Bytes Pattern(size_t size, uint8_t seed)
{
    Bytes out(size);
    for (size_t i = 0; i < size; ++i) out[i] = uint8_t(seed + i * 7 + (i >> 5));
    return out;
}

Bytes Snappy(const Bytes& data)
{
    // The length goes in as the room available and comes back as the bytes used, which is why the
    // vector is cut to it afterwards.
    size_t length = snappy_max_compressed_length(data.size());
    Bytes out(length);
    snappy_compress(reinterpret_cast<const char*>(data.data()), data.size(), reinterpret_cast<char*>(out.data()),
                    &length);
    out.resize(length);
    return out;
}

// One entry of a chunked texture. The compressor is 0x0A for plain bytes or 0x0B for snappy, and
// the stored bytes must already be in that form, because Chunked copies them as they are.
struct Chunk {
    uint8_t compressor;
    Bytes stored;
};

// A chunked texture section: decode instructions (compressors, sizes and,
// on request, offsets) then the chunk data in the given storage order.
Bytes Chunked(uint8_t formatNibble, const std::vector<Chunk>& chunks, bool withOffsets = false,
              const std::vector<size_t>& storageOrder = {})
{
    Bytes compressors, sizes, offsets, data;
    std::vector<size_t> order = storageOrder;
    // Without a given order the chunks are stored by index. This is needed when there is no offset
    // table, since chunk positions then follow from adding up the sizes.
    if (order.empty())
        for (size_t i = 0; i < chunks.size(); ++i) order.push_back(i);
    std::vector<uint32_t> offsetOf(chunks.size());
    for (size_t i : order) {
        // Offsets count from the start of the chunk data, not of the frame. For the order {2, 0,
        // 1}, chunk 2 gets 0, chunk 0 gets the size of chunk 2, and chunk 1 the sizes of both
        // together.
        offsetOf[i] = uint32_t(data.size());
        data.insert(data.end(), chunks[i].stored.begin(), chunks[i].stored.end());
    }
    // The tables stay in chunk order whatever the storage order, because entry i describes the
    // i-th part of the decoded texture.
    for (size_t i = 0; i < chunks.size(); ++i) {
        compressors.push_back(chunks[i].compressor);
        Put32(sizes, uint32_t(chunks[i].stored.size()));
        Put32(offsets, offsetOf[i]);
    }
    Bytes instructions = Concat({Section(0x02, compressors), Section(0x03, sizes)});
    if (withOffsets) instructions = Concat({instructions, Section(0x04, offsets)});
    // The high nibble 0xC marks a chunked texture and the low one gives its format, so 0xE becomes
    // type 0xCE. The instructions come first and the chunk data follow them directly.
    return Section(uint8_t(0xC0 | formatNibble), Concat({Section(0x01, instructions), data}));
}

// What one HapDecode call left behind. The output has one byte more than the decoder was told
// about.
struct Result {
    unsigned code;
    unsigned written;
    unsigned format;
    Bytes output;
};

// Totals over all runner calls; a test that checks them has to set them to zero first.
unsigned g_runnerCalls;
unsigned g_runnerJobs;

// Runs the chunk jobs on the calling thread and counts them. The context must be the address that
// Decode passed in, which shows that HapDecode hands it through unchanged.
void CountingRunner(HapChunkJobFunction function, void* jobs, unsigned count, void* context)
{
    ++g_runnerCalls;
    g_runnerJobs += count;
    // Backwards, to show the order does not matter.
    for (unsigned i = count; i-- > 0;) function(jobs, i);
    EXPECT_EQ(context, &g_runnerCalls);
}

Result Decode(const Bytes& frame, unsigned index, size_t capacity)
{
    // The numbers start as 0xFFFFFFFF so that a test can tell an output that was never stored from
    // a real one. The extra 0xEE byte lies past the stated capacity and reveals a write beyond it.
    Result r{0, 0xFFFFFFFF, 0xFFFFFFFF, Bytes(capacity + 1, 0xEE)};
    r.code = HapDecode(frame.data(), unsigned(frame.size()), index, &CountingRunner, &g_runnerCalls,
                       r.output.data(), unsigned(capacity), &r.written, &r.format);
    return r;
}

Bytes Head(const Result& r)
{
    // The limit matters after a failed call, when written may still be 0xFFFFFFFF and would run
    // far past the vector.
    return Bytes(r.output.begin(), r.output.begin() + std::min<size_t>(r.written, r.output.size()));
}

} // namespace

TEST(HapDecodeTest, FormatsFromTheLowNibble)
{
    const Bytes blocks = Pattern(64, 1);
    // The high nibble 0xA means stored without compression, and the low one picks the texture
    // format. An unknown format leaves the caller's value at 0xFFFFFFFF, while 0xDB has a known
    // format and a bad compressor, so its format is still reported.
    struct Case {
        uint8_t type;
        unsigned code;
        unsigned format;
    } cases[] = {
        {0xAB, HapResultSuccess, HapTextureFormatRgbDxt1},
        {0xAE, HapResultSuccess, HapTextureFormatRgbaDxt5},
        {0xAF, HapResultSuccess, HapTextureFormatYCoCgDxt5},
        {0xA1, HapResultSuccess, HapTextureFormatARgtc1},
        {0xA2, HapResultBadFrame, 0xFFFFFFFF},
        {0xAC, HapResultBadFrame, 0xFFFFFFFF},
        // A compressor nibble that is none of none, snappy and chunked.
        {0xDB, HapResultBadFrame, HapTextureFormatRgbDxt1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        Result r = Decode(Section(c.type, blocks), 0, 64);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.format, c.format);
        if (c.code == HapResultSuccess) {
            EXPECT_EQ(r.written, 64u);
            EXPECT_EQ(Head(r), blocks);
            EXPECT_EQ(r.output[64], 0xEE) << "nothing past the block data";
        }
    }
}

TEST(HapDecodeTest, SnappySectionsAndTheCapacity)
{
    const Bytes blocks = Pattern(4096, 3);
    const Bytes frame = Section(0xBE, Snappy(blocks));
    // The capacity is compared with the unpacked size: exactly 4096 bytes are enough and 4095 are
    // not, for snappy and for plain sections alike.
    Result exact = Decode(frame, 0, blocks.size());
    EXPECT_EQ(exact.code, HapResultSuccess);
    EXPECT_EQ(Head(exact), blocks);
    EXPECT_EQ(Decode(frame, 0, blocks.size() - 1).code, HapResultBufferTooSmall);
    EXPECT_EQ(Decode(Section(0xAB, blocks), 0, blocks.size() - 1).code, HapResultBufferTooSmall);

    // Snappy data that are not snappy data.
    Bytes damaged = Snappy(blocks);
    // A snappy stream begins with its unpacked length, so the shortened data still promise 4096
    // bytes. The size check passes and the failure has to come from the unpacking itself.
    damaged.resize(damaged.size() / 2);
    EXPECT_NE(Decode(Section(0xBE, damaged), 0, blocks.size()).code, HapResultSuccess);
}

TEST(HapDecodeTest, LongSectionHeader)
{
    // More than 16,777,215 bytes need the 8-byte header.
    const Bytes big = Pattern((1u << 24) + 8, 5);
    // This size is 2^24 + 8, so Section chooses the long header. A decoder that kept only 24 bits
    // of it would see 8 bytes.
    Result r = Decode(Section(0xAB, big), 0, big.size());
    ASSERT_EQ(r.code, HapResultSuccess);
    EXPECT_EQ(r.written, big.size());
    EXPECT_TRUE(std::equal(big.begin(), big.end(), r.output.begin()));
    // A small section may use the long header as well.
    EXPECT_EQ(Decode(Section(0xAB, Pattern(16, 1), true), 0, 16).code, HapResultSuccess);
}

TEST(HapDecodeTest, ContainerTextures)
{
    const Bytes colour = Pattern(128, 1), alpha = Pattern(32, 9);
    // Type 0x0D holds complete texture sections one after another. One is snappy and the other
    // plain, so the decoder has to read each section's own compressor and format.
    const Bytes frame = Section(0x0D, Concat({Section(0xBF, Snappy(colour)), Section(0xA1, alpha)}));
    Result first = Decode(frame, 0, 128);
    EXPECT_EQ(first.code, HapResultSuccess);
    EXPECT_EQ(first.format, unsigned(HapTextureFormatYCoCgDxt5));
    EXPECT_EQ(Head(first), colour);
    Result second = Decode(frame, 1, 128);
    EXPECT_EQ(second.code, HapResultSuccess);
    EXPECT_EQ(second.format, unsigned(HapTextureFormatARgtc1));
    EXPECT_EQ(Head(second), alpha);

    // A container with two textures accepts the indices 0 and 1.
    EXPECT_EQ(Decode(frame, 2, 128).code, HapResultBadArguments);
    EXPECT_EQ(Decode(Section(0x0D, Section(0xAB, colour)), 1, 128).code, HapResultBadArguments);
    // A frame without a container has one texture, so index 1 is refused here too.
    EXPECT_EQ(Decode(Section(0xAB, colour), 1, 128).code, HapResultBadArguments);
    // A texture section that runs past its container.
    Bytes inner = Section(0xAB, colour);
    // The inner header still claims 128 bytes while 127 follow. The container is built around the
    // shortened data, so its own size is right and only the inner section is wrong.
    inner.resize(inner.size() - 1);
    EXPECT_EQ(Decode(Section(0x0D, inner), 0, 128).code, HapResultBadFrame);
}

TEST(HapDecodeTest, BadArguments)
{
    const Bytes frame = Section(0xAB, Pattern(8, 0));
    Bytes out(8);
    unsigned format = 0, written = 0;
    // Every call below changes one argument of an otherwise valid set, so the result can only come
    // from that argument.
    auto run = [&](const void* in, HapChunkJobRunner runner, void* output, unsigned* fmt, unsigned index) {
        return HapDecode(in, unsigned(frame.size()), index, runner, nullptr, output, 8, &written, fmt);
    };
    EXPECT_EQ(run(nullptr, &HapRunJobsInOrder, out.data(), &format, 0), HapResultBadArguments);
    EXPECT_EQ(run(frame.data(), nullptr, out.data(), &format, 0), HapResultBadArguments);
    EXPECT_EQ(run(frame.data(), &HapRunJobsInOrder, nullptr, &format, 0), HapResultBadArguments);
    EXPECT_EQ(run(frame.data(), &HapRunJobsInOrder, out.data(), nullptr, 0), HapResultBadArguments);
    EXPECT_EQ(run(frame.data(), &HapRunJobsInOrder, out.data(), &format, 2), HapResultBadArguments);
    // The bytes written are optional.
    EXPECT_EQ(HapDecode(frame.data(), unsigned(frame.size()), 0, &HapRunJobsInOrder, nullptr, out.data(), 8,
                        nullptr, &format),
              HapResultSuccess);
}

TEST(HapDecodeTest, MalformedHeaders)
{
    const Bytes good = Section(0xAB, Pattern(16, 0));
    // Cuts of 1 to 3 bytes break the header itself; from 4 to 19 the header is whole but promises
    // 16 bytes that are not all there.
    for (size_t cut = 1; cut < good.size(); ++cut) {
        SCOPED_TRACE(cut);
        Bytes truncated(good.begin(), good.begin() + cut);
        EXPECT_EQ(Decode(truncated, 0, 64).code, HapResultBadFrame);
    }
    // The zero size asks for the long header of 8 bytes, and the frame has only 6.
    EXPECT_EQ(Decode(Bytes{0, 0, 0, 0xAB, 1, 0}, 0, 64).code, HapResultBadFrame) << "long header cut short";
}

TEST(HapDecodeTest, ChunkedTextures)
{
    const Bytes a = Pattern(1000, 1), b = Pattern(600, 2), c = Pattern(424, 3);
    const Bytes whole = Concat({a, b, c});
    // Snappy and plain chunks are mixed, so the compressor has to be looked up for each chunk.
    // Together they unpack to 1000 + 600 + 424 = 2024 bytes.
    const std::vector<Chunk> chunks = {{0x0B, Snappy(a)}, {0x0A, b}, {0x0B, Snappy(c)}};

    g_runnerCalls = g_runnerJobs = 0;
    Result plain = Decode(Chunked(0xE, chunks), 0, whole.size());
    EXPECT_EQ(plain.code, HapResultSuccess);
    EXPECT_EQ(plain.format, unsigned(HapTextureFormatRgbaDxt5));
    EXPECT_EQ(Head(plain), whole);
    // All chunks go to the runner in one call with three jobs. CountingRunner runs them backwards,
    // so each job must know its own place in the output.
    EXPECT_EQ(g_runnerCalls, 1u);
    EXPECT_EQ(g_runnerJobs, 3u);

    // With an offset table the chunks may be stored in any order.
    Result reordered = Decode(Chunked(0xE, chunks, true, {2, 0, 1}), 0, whole.size());
    EXPECT_EQ(reordered.code, HapResultSuccess);
    EXPECT_EQ(Head(reordered), whole);

    EXPECT_EQ(Decode(Chunked(0xE, chunks), 0, whole.size() - 1).code, HapResultBufferTooSmall);

    // One chunk is decoded without the runner.
    g_runnerCalls = 0;
    Result single = Decode(Chunked(0xB, {{0x0B, Snappy(a)}}), 0, a.size());
    EXPECT_EQ(single.code, HapResultSuccess);
    EXPECT_EQ(Head(single), a);
    EXPECT_EQ(g_runnerCalls, 0u);
}

TEST(HapDecodeTest, MalformedChunks)
{
    const Bytes a = Pattern(64, 1);
    // A chunk compressor byte of 0x0C.
    EXPECT_EQ(Decode(Chunked(0xB, {{0x0A, a}, {0x0C, a}}), 0, 256).code, HapResultBadFrame);

    // Four compressors, five sizes.
    Bytes sizes;
    // Five sizes of 16 add up to the 80 bytes of data that follow, so only the mismatch with the
    // four compressors is wrong.
    for (int i = 0; i < 5; ++i) Put32(sizes, 16);
    Bytes frame = Section(0xCB, Concat({Section(0x01, Concat({Section(0x02, Bytes(4, 0x0A)), Section(0x03, sizes)})),
                                        Pattern(80, 0)}));
    EXPECT_EQ(Decode(frame, 0, 256).code, HapResultBadFrame);

    // No size table; no compressor table; no instructions; empty instructions.
    EXPECT_EQ(Decode(Section(0xCB, Concat({Section(0x01, Section(0x02, Bytes(2, 0x0A))), a})), 0, 256).code,
              HapResultBadFrame);
    EXPECT_EQ(Decode(Section(0xCB, Concat({Section(0x01, Section(0x03, Bytes(8, 0))), a})), 0, 256).code,
              HapResultBadFrame);
    // The plain data are taken for the instruction section: 1, 8, 15, 22 would be a header of type
    // 22 with 985,089 bytes, far more than the 64 present.
    Result noInstructions = Decode(Section(0xCE, a), 0, 256);
    EXPECT_EQ(noInstructions.code, HapResultBadFrame);
    EXPECT_EQ(noInstructions.format, unsigned(HapTextureFormatRgbaDxt5)) << "stored even when decoding fails";
    EXPECT_EQ(Decode(Section(0xCB, Concat({Section(0x01, {}), a})), 0, 256).code, HapResultBadFrame);

    // A chunk whose size or offset points past the chunk data.
    Bytes big;
    // One byte more than the 64 bytes of chunk data.
    Put32(big, 65);
    EXPECT_EQ(Decode(Section(0xCB, Concat({Section(0x01, Concat({Section(0x02, {0x0A}), Section(0x03, big)})), a})),
                     0, 256)
                  .code,
              HapResultBadFrame);
    Bytes small, far;
    Put32(small, 8);
    // The offset and the size would each fit alone, but 60 + 8 = 68 ends past the 64 bytes, so the
    // decoder has to check their sum.
    Put32(far, 60);
    EXPECT_EQ(Decode(Section(0xCB, Concat({Section(0x01, Concat({Section(0x02, {0x0A}), Section(0x03, small),
                                                                  Section(0x04, far)})),
                                           a})),
                     0, 256)
                  .code,
              HapResultBadFrame);

    // A damaged snappy chunk leaves the result of the chunk: 3.
    Bytes damaged = Snappy(Pattern(512, 4));
    damaged[damaged.size() / 2] ^= 0xFF;
    // Snappy blocks carry no checksum, so a flipped byte alone might unpack to other bytes without
    // an error. With the end cut off, the stream runs out before its 512 bytes are complete.
    damaged.resize(damaged.size() - 3);
    // The capacity of 1024 is well above the 64 + 512 bytes needed, so a short buffer cannot be
    // the cause of the failure.
    EXPECT_NE(Decode(Chunked(0xB, {{0x0A, a}, {0x0B, damaged}}), 0, 1024).code, HapResultSuccess);
}
