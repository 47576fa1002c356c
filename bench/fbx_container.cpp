// The FBX field file on a 1,000,000-triangle Blender export (binary 7.4, arrays compressed), made once by
// bench/fbx_container_make.py into the build folder, and on its ASCII 7.5 form written by the container itself:
//   - walking every record and array of the binary (open, visit every field through the per-name cursors, read
//     every value and every array as a typed array) beside zlib alone inflating the same arrays (aim: within
//     1.3 x of it);
//   - walking the ASCII form the same way beside std::from_chars over every number of its text (aim: within 3 x).
#include "sdk/fbx/core/FbxMemoryFile.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxFieldFileAscii.h"
#include "sdk/fbx/io/FbxFieldRecord.h"
#include "support/TestPaths.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// Filled once by Input() and then shared read-only by the benchmarks. A stream holds bare pointers
// into bytes that the sections keep, so the sections must live as long as the streams do.
struct BenchInput {
    std::vector<uint8_t> binary;
    std::vector<uint8_t> ascii;
    // The binary's compressed arrays: stream, stream size, inflated size.
    struct Stream {
        const uint8_t* data;
        uint64_t size;
        uint64_t inflated;
    };
    std::vector<FbxFieldSection> sections; // keeps the streams' bytes
    std::vector<Stream> streams;
    // Sizes the single buffer into which BM_InflateArraysZlib inflates the streams one by one.
    uint64_t inflatedMax = 0;
    int64_t triangles = 0;
    // Empty when the input is complete; each benchmark tests it before touching the other members
    // and skips itself with this text.
    std::string error;
};

// Gives the file's bytes, or an empty vector when the file is missing or cannot be read to its
// full size.
std::vector<uint8_t> ReadWhole(const std::filesystem::path& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // On failure file_size returns the largest possible value, so the error has to be tested
    // before the size is used for the allocation.
    std::vector<uint8_t> bytes(error ? 0 : size_t(size));
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) bytes.clear();
    return bytes;
}

// Goes depth first through the record tree and appends to the input's streams and totals, so it is
// to be called once per input.
void CollectStreams(const std::vector<FbxFieldRecord>& records, BenchInput& input)
{
    for (const FbxFieldRecord& record : records) {
        for (const FbxFieldValue& value : record.values) {
            if (!value.IsArray()) continue;
            // One index per polygon corner, the mesh being all triangles: 3,000,000 indices give
            // 1,000,000. Counted before the encoding test, so an uncompressed index array counts
            // too.
            if (record.name == "PolygonVertexIndex") input.triangles += value.count / 3;
            // Encoding 1 marks a compressed array; the others have nothing for zlib to inflate.
            if (value.encoding != 1) continue;
            // Widened before the multiplication so that a large array cannot overflow a 32-bit
            // product: 3,000,000 values of width 4 make 12,000,000 bytes.
            const uint64_t inflated = uint64_t(value.count) * uint64_t(FbxFieldTypeWidth(value.type));
            input.streams.push_back({value.data, value.storedSize, inflated});
            input.inflatedMax = std::max(input.inflatedMax, inflated);
        }
        CollectStreams(record.children, input);
    }
}

// The ASCII 7.5 form of the binary's records: the version in the header block set to 7500.
bool WriteAsciiForm(std::vector<FbxFieldSection>& sections, const std::filesystem::path& path)
{
    // The records are changed in place, so the caller passes sections that it needs for nothing
    // else.
    for (FbxFieldRecord& record : sections[0].records) {
        if (record.name != "FBXHeaderExtension") continue;
        for (FbxFieldRecord& field : record.children)
            if (field.name == "FBXVersion" && !field.values.empty()) field.values[0].scalar.i = 7500;
    }
    // The same 7500 goes into the header record, the preamble and the options, so that the text
    // states one version throughout.
    FbxAsciiFieldWriter preamble;
    preamble.WritePreamble(7500);
    std::string text = preamble.Text();
    FbxFieldAsciiOptions options;
    options.fileVersion = 7500;
    options.longLines = true;
    FbxErrorState status;
    if (!FbxPrintAsciiFieldFile(sections[0], options, text, status)) return false;
    // Input() takes a file under the final name as finished, so the text is first written under
    // another name and renamed afterwards.
    const std::filesystem::path part = path.string() + ".part";
    {
        // The inner block closes the stream, and with it flushes the last bytes, before the
        // rename.
        std::ofstream out(part, std::ios::binary);
        out.write(text.data(), std::streamsize(text.size()));
        if (!out) return false;
    }
    std::filesystem::rename(part, path);
    return true;
}

const BenchInput& Input()
{
    // The static's initialiser runs once, on the first call, and a failure is kept as well: later
    // calls return the same error without starting Blender again.
    static const BenchInput input = [] {
        BenchInput made;
        // The inputs lie beside the executable, whatever the working directory is; the link under
        // /proc exists on Linux.
        const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        const std::filesystem::path binary = folder / "fbx_container_1m.fbx";
        const std::filesystem::path ascii = folder / "fbx_container_1m_ascii.fbx";
        if (!std::filesystem::exists(binary)) {
            // Blender writes beside the final name; the rename leaves no half-written input behind.
            const std::filesystem::path part = folder / "fbx_container_1m.part.fbx";
            const std::string command = "blender -b --factory-startup --python '" + TessTest::SourceDir()
                                        + "/bench/fbx_container_make.py' -- '" + part.string() + "' >/dev/null 2>&1";
            std::fprintf(stderr, "making %s with Blender (once)...\n", binary.c_str());
            // Blender can exit with 0 although its Python script failed, so the output file is
            // checked besides the exit status.
            if (std::system(command.c_str()) != 0 || !std::filesystem::exists(part)) {
                made.error = "Blender could not make the input";
                return made;
            }
            std::filesystem::rename(part, binary);
        }
        made.binary = ReadWhole(binary);
        // The reader is handed an image of its own, since made.binary must remain for
        // BM_WalkBinary to open. The size passed on leaves out the spare byte.
        std::unique_ptr<uint8_t[]> image(new uint8_t[made.binary.size() + 1]);
        std::copy(made.binary.begin(), made.binary.end(), image.get());
        FbxErrorState status;
        if (!FbxReadBinaryFieldFile(std::move(image), made.binary.size(), made.sections, status, "input")) {
            made.error = "the input does not read";
            return made;
        }
        // The pointers collected here stay good when the result is returned: moving a vector hands
        // over its storage without relocating the elements.
        CollectStreams(made.sections[0].records, made);
        if (!std::filesystem::exists(ascii)) {
            // Read a second time because WriteAsciiForm changes the version in the records, while
            // made.sections must keep matching the binary.
            std::vector<FbxFieldSection> copy;
            std::unique_ptr<uint8_t[]> again(new uint8_t[made.binary.size() + 1]);
            std::copy(made.binary.begin(), made.binary.end(), again.get());
            if (!FbxReadBinaryFieldFile(std::move(again), made.binary.size(), copy, status, "input")
                || !WriteAsciiForm(copy, ascii)) {
                made.error = "the ASCII form could not be written";
                return made;
            }
        }
        made.ascii = ReadWhole(ascii);
        return made;
    }();
    return input;
}

struct WalkCounts {
    int64_t fields = 0;
    int64_t elements = 0;
    double sum = 0.0; // of the arrays' first elements, so that nothing is optimised away
};

// The count is read after the call that sets it (arguments have no order of evaluation).
template <typename T>
void TakeArray(const T* values, const int& count, WalkCounts& counts)
{
    // The whole count is added but only the first element is read, so the time measured is that of
    // fetching the array, not of summing it.
    counts.elements += count;
    if (values && count > 0) counts.sum += double(values[0]);
}

// Visits every field of the current block by name, every instance in file order, every value and nested block.
void WalkBlock(FbxFieldFile& file, const std::vector<FbxFieldRecord>& records, WalkCounts& counts)
{
    // Both containers refer to the names inside the records, which outlive this call.
    std::vector<const std::string*> names;
    std::unordered_set<std::string_view> seen;
    // Each name is kept once, at its first appearance. With children A, B, B the list is A, B, and
    // the loop below visits B's two instances; without the set it would visit them twice over.
    for (const FbxFieldRecord& record : records)
        if (seen.insert(record.name).second) names.push_back(&record.name);
    for (const std::string* name : names) {
        const int instances = file.FieldInstanceCount(name->c_str());
        for (int index = 0; index < instances; ++index) {
            if (!file.FieldReadBeginAt(name->c_str(), index)) continue;
            // Taken while this field is the current one; the nested walk further down opens other
            // fields.
            const FbxFieldRecord* record = file.CurrentField();
            ++counts.fields;
            int count = 0;
            // Ends when no value is left, so each case has to consume at least one, the default
            // included.
            while (file.FieldReadValueCount() > 0) {
                // Lower-case codes are arrays, fetched whole in one call; upper-case ones are
                // single values.
                switch (file.FieldReadPeekType()) {
                case 'd':
                    TakeArray(file.FieldReadDoubleArray(count), count, counts);
                    break;
                case 'f':
                    TakeArray(file.FieldReadFloatArray(count), count, counts);
                    break;
                case 'i':
                    TakeArray(file.FieldReadIntArray(count), count, counts);
                    break;
                case 'l':
                    TakeArray(file.FieldReadInt64Array(count), count, counts);
                    break;
                case 'b':
                    TakeArray(file.FieldReadBoolArray(count), count, counts);
                    break;
                case 'c':
                    TakeArray(file.FieldReadByteArray(count), count, counts);
                    break;
                case 'D':
                case 'F':
                    counts.sum += file.FieldReadDouble();
                    break;
                case 'S':
                    counts.sum += double(file.FieldReadText()[0]);
                    break;
                case 'R':
                    file.FieldReadBytes(count);
                    break;
                default:
                    counts.sum += double(file.FieldReadInt64());
                    break;
                }
            }
            // The children supply only the names to ask for; the values come through the file's
            // cursors, which FieldReadBlockBegin moves into the nested block. A block that was
            // begun must be ended before the field itself is.
            if (record && record->hasBlock && file.FieldReadBlockBegin()) {
                WalkBlock(file, record->children, counts);
                file.FieldReadBlockEnd();
            }
            file.FieldReadEnd();
        }
    }
}

// Opening, walking and closing are all timed. The callers pass variant 0 for the binary form and 1
// for the ASCII one.
void WalkFile(benchmark::State& state, const std::vector<uint8_t>& bytes, int variant)
{
    WalkCounts counts;
    for (auto _ : state) {
        counts = WalkCounts();
        // Declared before the file, so that it is destroyed after the file that reads through it.
        FbxMemoryFileAccess access;
        // These are the shared input's own bytes, opened again by the next iteration, so nothing
        // may write through this pointer.
        access.Attach(const_cast<uint8_t*>(bytes.data()), bytes.size());
        FbxFieldFile file(variant, nullptr);
        if (!file.OpenFileObject(&access, nullptr, nullptr) || !file.OpenProject()) {
            state.SkipWithError("the input does not open");
            return;
        }
        WalkBlock(file, file.Sections()[0].records, counts);
        file.CloseProject();
        benchmark::DoNotOptimize(counts.sum);
    }
    // The counts are reset in each iteration, so these figures describe one walk, not the sum of
    // five.
    state.counters["fields"] = double(counts.fields);
    state.counters["elements"] = double(counts.elements);
    state.counters["triangles"] = double(Input().triangles);
    state.counters["MB"] = double(bytes.size()) / 1e6;
}

void BM_WalkBinary(benchmark::State& state)
{
    // The first benchmark to get here pays for making the input, outside its timed loop.
    const BenchInput& input = Input();
    if (!input.error.empty()) {
        state.SkipWithError(input.error.c_str());
        return;
    }
    WalkFile(state, input.binary, 0);
}
BENCHMARK(BM_WalkBinary)->Unit(benchmark::kMillisecond)->Iterations(5);

// zlib alone: every compressed array of the binary inflated into one buffer.
void BM_InflateArraysZlib(benchmark::State& state)
{
    const BenchInput& input = Input();
    if (!input.error.empty()) {
        state.SkipWithError(input.error.c_str());
        return;
    }
    // Allocated before the timing starts; the extra byte keeps the buffer non-empty even if no
    // array is compressed.
    std::vector<uint8_t> buffer(input.inflatedMax + 1);
    for (auto _ : state) {
        for (const BenchInput::Stream& stream : input.streams) {
            // uncompress takes the room available and returns the size written, so it is set
            // afresh for each stream. A stream that inflates to more fails the call, and one that
            // inflates to less fails the comparison.
            uLongf size = uLongf(stream.inflated);
            if (uncompress(buffer.data(), &size, stream.data, uLong(stream.size)) != Z_OK || size != stream.inflated) {
                state.SkipWithError("a stream does not inflate");
                return;
            }
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["arrays"] = double(input.streams.size());
}
BENCHMARK(BM_InflateArraysZlib)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WalkAscii(benchmark::State& state)
{
    const BenchInput& input = Input();
    if (!input.error.empty()) {
        state.SkipWithError(input.error.c_str());
        return;
    }
    WalkFile(state, input.ascii, 1);
}
BENCHMARK(BM_WalkAscii)->Unit(benchmark::kMillisecond)->Iterations(5);

// std::from_chars over every number of the ASCII text (quoted texts and comments skipped): integers as 64-bit
// integers, the others as doubles.
void BM_AsciiNumbersFromChars(benchmark::State& state)
{
    const BenchInput& input = Input();
    if (!input.error.empty()) {
        state.SkipWithError(input.error.c_str());
        return;
    }
    const char* begin = reinterpret_cast<const char*>(input.ascii.data());
    const char* end = begin + input.ascii.size();
    int64_t numbers = 0;
    for (auto _ : state) {
        numbers = 0;
        double sum = 0.0;
        const char* p = begin;
        while (p < end) {
            const char c = *p;
            if (c == '"') {
                // The search starts after the opening quote; a text that is never closed ends the
                // scan.
                const void* close = std::memchr(p + 1, '"', size_t(end - p - 1));
                p = close ? static_cast<const char*>(close) + 1 : end;
            } else if (c == ';') {
                const void* eol = std::memchr(p, '\n', size_t(end - p));
                p = eol ? static_cast<const char*>(eol) + 1 : end;
            } else if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
                int64_t integer = 0;
                auto result = std::from_chars(p, end, integer);
                // An integer that stops at a point or exponent is read again from its start as a
                // double: 12.5 first gives 12, then 12.5. Integers too large for 64 bits take the
                // same way.
                if (result.ec == std::errc()
                    && (result.ptr == end || (*result.ptr != '.' && *result.ptr != 'e' && *result.ptr != 'E'))) {
                    sum += double(integer);
                } else {
                    double value = 0.0;
                    result = std::from_chars(p, end, value);
                    sum += value;
                }
                ++numbers;
                // from_chars leaves its pointer at the start when nothing matches, as for a lone
                // minus sign; the step of one then keeps the loop moving.
                p = result.ptr > p ? result.ptr : p + 1;
            } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
                // A name is skipped whole so that digits inside it, such as the 70 of
                // Properties70, are not taken for a number.
                while (p < end
                       && ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9')
                           || *p == '_'))
                    ++p;
            } else {
                ++p;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["numbers"] = double(numbers);
    state.counters["MB"] = double(input.ascii.size()) / 1e6;
}
BENCHMARK(BM_AsciiNumbersFromChars)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
