// About 100 MB of values (million-element arrays, strings, containers)
// written to and read from a HyperFile in memory, beside a plain copy with
// byte swapping of the same amount; and skipping an unknown 100 MB chunk
// beside a plain copy of its bytes.

#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeString.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/HyperFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Tessarine::c4dfile;

namespace
{

// Times HyperFile writing, reading and chunk skipping, with plain memory copies as the yardstick.
// WriteAll lays the values of TheValues out in eight chunks, and WrittenFile keeps one such result
// as bytes; BM_ReadValues takes the items back in WriteAll's order, so the two must change
// together. UnknownChunkFile builds a second input by hand for the skip and its copy. The inputs
// are function-local statics, made on first use and asked for before the timed loops, so their
// cost stays out of the figures.
constexpr int kRounds = 8;
// One round holds 8 MB of doubles and 4 MB of integers, so eight rounds give 96 MB before strings
// and containers are added.
constexpr int32_t kArrayCount = 1000000;

struct Values {
    std::vector<double> reals;
    std::vector<int32_t> ints;
    GeString text;
    GeContainer container;
    Values() : reals(kArrayCount), ints(kArrayCount), container(9)
    {
        for (int32_t i = 0; i < kArrayCount; ++i) {
            reals[size_t(i)] = i * 0.25;
            // The largest entry is 999,999 * 7 = 6,999,993, well inside int32_t.
            ints[size_t(i)] = i * 7;
        }
        std::string ascii(100, 'x');
        text = GeString(ascii.c_str(), EncodingCodePage);
        for (int32_t i = 0; i < 10; ++i) container.SetFloat(i, i * 0.5);
        container.SetString(20, text);
    }
};

const Values& TheValues()
{
    static const Values values;
    return values;
}

// The rounds pass 1000 to 1007 to WriteChunkStart. Results of the single writes are not looked at;
// success is judged once, by GetError after the last chunk.
bool WriteAll(HyperFile& out)
{
    const Values& v = TheValues();
    for (int r = 0; r < kRounds; ++r) {
        out.WriteChunkStart(1000 + r, 0);
        out.WriteArray(v.reals.data(), HF_ARRAY_DOUBLE, 8, kArrayCount);
        out.WriteArray(v.ints.data(), HF_ARRAY_INT32, 4, kArrayCount);
        for (int i = 0; i < 1000; ++i) out.WriteString(v.text);
        for (int i = 0; i < 100; ++i) out.WriteContainer(v.container);
        out.WriteChunkEnd();
    }
    return out.GetError() == 0;
}

std::vector<uint8_t> BlockBytes(const MemoryBlock& block)
{
    return GetMemoryBlockBytes(block);
}

const std::vector<uint8_t>& WrittenFile()
{
    static const std::vector<uint8_t> bytes = [] {
        MemoryBlock block;
        block.flags = MemoryBlockWrite;
        HyperFile out;
        out.OpenMemoryWrite(kHyperFileSceneIdent, block);
        WriteAll(out);
        out.Close();
        // The bytes are taken out after Close and before the block is released, so the vector
        // stays valid without the block.
        std::vector<uint8_t> result = BlockBytes(block);
        ReleaseMemoryBlock(block);
        return result;
    }();
    return bytes;
}

void BM_CopyAndSwap(benchmark::State& state)
{
    const std::vector<uint8_t>& source = WrittenFile();
    // The target is allocated and zeroed here, outside the loop, so its pages have been touched
    // before timing starts.
    std::vector<uint8_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        uint64_t* words = reinterpret_cast<uint64_t*>(target.data());
        // Swaps the whole file as 8-byte words, whatever the width of the values in it: a measure
        // of cost, not a decoding. Up to 7 bytes at the end stay unswapped when the size is no
        // multiple of 8.
        for (size_t i = 0; i < target.size() / 8; ++i) words[i] = __builtin_bswap64(words[i]);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}
BENCHMARK(BM_CopyAndSwap)->Unit(benchmark::kMillisecond);

// The same into fresh blocks of 2 MB taken from the heap every time, as
// the memory back-end's write buffer takes them: the first touch of new
// pages is part of the cost (on some virtual machines most of it).
void BM_CopyAndSwapFreshMemory(benchmark::State& state)
{
    const std::vector<uint8_t>& source = WrittenFile();
    constexpr size_t kPiece = 2000000;
    std::vector<uint8_t*> pieces;
    for (auto _ : state) {
        for (size_t at = 0; at < source.size(); at += kPiece) {
            // Only the last piece can be shorter; it still gets a block of kPiece bytes. As kPiece
            // is a multiple of 8, the earlier pieces are swapped completely.
            const size_t n = std::min(kPiece, source.size() - at);
            auto* piece = static_cast<uint8_t*>(std::malloc(kPiece));
            std::memcpy(piece, source.data() + at, n);
            uint64_t* words = reinterpret_cast<uint64_t*>(piece);
            for (size_t i = 0; i < n / 8; ++i) words[i] = __builtin_bswap64(words[i]);
            // Blocks are kept until the whole file is copied; freeing each at once would let
            // malloc hand out the same, already touched memory again.
            pieces.push_back(piece);
        }
        benchmark::DoNotOptimize(pieces.data());
        for (uint8_t* piece : pieces) std::free(piece);
        pieces.clear();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}
BENCHMARK(BM_CopyAndSwapFreshMemory)->Unit(benchmark::kMillisecond);

void BM_WriteValues(benchmark::State& state)
{
    // Asking for the size also builds the values and the reference file before timing starts. It
    // stands for what a pass writes, since WriteAll puts out the same values there.
    const size_t size = WrittenFile().size();
    for (auto _ : state) {
        MemoryBlock block;
        block.flags = MemoryBlockWrite;
        HyperFile out;
        out.OpenMemoryWrite(kHyperFileSceneIdent, block);
        // SkipWithError does not leave the function: the rest of this pass still closes the file
        // and releases the block, and the loop ends afterwards.
        if (!WriteAll(out)) state.SkipWithError("write failed");
        out.Close();
        ReleaseMemoryBlock(block);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_WriteValues)->Unit(benchmark::kMillisecond);

void BM_ReadValues(benchmark::State& state)
{
    const std::vector<uint8_t>& file = WrittenFile();
    // Each buffer holds exactly one array, and every round overwrites it, so the buffers are not
    // allocated again while timing runs.
    std::vector<double> reals(kArrayCount);
    std::vector<int32_t> ints(kArrayCount);
    for (auto _ : state) {
        HyperFile in;
        in.OpenMemory(kHyperFileSceneIdent, file.data(), int64_t(file.size()));
        for (int r = 0; r < kRounds; ++r) {
            int32_t id = 0, level = 0;
            // The start tag is consumed before the header, and the reads below repeat WriteAll's
            // order and counts: two arrays, 1000 strings, 100 containers, end tag. A change on one
            // side alone would put the reader out of step.
            in.ExpectValueTag(HF_TAG_CHUNK_START);
            in.ReadChunkHeader(id, level);
            in.ReadArray(reals.data(), HF_ARRAY_DOUBLE, 8, kArrayCount);
            in.ReadArray(ints.data(), HF_ARRAY_INT32, 4, kArrayCount);
            GeString text;
            for (int i = 0; i < 1000; ++i) in.ReadString(text);
            GeContainer c;
            for (int i = 0; i < 100; ++i) in.ReadContainer(c, true);
            in.ExpectValueTag(HF_TAG_CHUNK_END);
        }
        // One check covers all eight rounds, as the results of the single reads are not used.
        if (in.GetError() != 0) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(reals.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_ReadValues)->Unit(benchmark::kMillisecond);

// Fits int32_t, whose limit is 2,147,483,647, so the narrowing to n in UnknownChunkFile loses
// nothing.
constexpr int64_t kChunkBytes = 100 * 1000 * 1000;

const std::vector<uint8_t>& UnknownChunkFile()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> out = {'Q', 'C', '4', 'D', 'C', '4', 'D', '6', 0, 0, 0x32, 0xC8, 0};
        const uint8_t head[] = {1, 0, 0, 0, 9, 0, 0, 0, 0, 128};
        out.insert(out.end(), head, head + sizeof head);
        const int32_t n = int32_t(kChunkBytes);
        // Most significant byte first: 100,000,000 is 0x05F5E100 and becomes 05 F5 E1 00.
        const uint8_t length[] = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
        out.insert(out.end(), length, length + 4);
        // With 27 bytes before the payload and one after it, the finished file is 100,000,028
        // bytes long.
        out.resize(out.size() + size_t(kChunkBytes), 0x5A);
        out.push_back(2);
        return out;
    }();
    return bytes;
}

void BM_Copy100MB(benchmark::State& state)
{
    const std::vector<uint8_t>& source = UnknownChunkFile();
    std::vector<uint8_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
    }
    // Counts the payload only, though 28 bytes more are copied, so that the rate compares directly
    // with that of BM_SkipUnknownChunk.
    state.SetBytesProcessed(int64_t(state.iterations()) * kChunkBytes);
}
BENCHMARK(BM_Copy100MB)->Unit(benchmark::kMillisecond);

void BM_SkipUnknownChunk(benchmark::State& state)
{
    const std::vector<uint8_t>& file = UnknownChunkFile();
    for (auto _ : state) {
        HyperFile in;
        in.OpenMemory(kHyperFileSceneIdent, file.data(), int64_t(file.size()));
        int32_t tag = 0, id = 0, level = 0;
        // Tag and header are read first, so that the skip starts inside the chunk. Their values
        // are not checked; the benchmark judges by the skip alone.
        in.ReadValueTag(tag);
        in.ReadChunkHeader(id, level);
        if (!in.SkipToChunkEnd()) state.SkipWithError("skip failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kChunkBytes);
}
BENCHMARK(BM_SkipUnknownChunk)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
