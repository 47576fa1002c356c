// The JSON library on a generated document of 2,000 records (about 0.5 MB of
// indented text): `Parse` reads the indented text, `ToJson`, `ToXml` (JSONx)
// and `WriteCompact` write the parsed tree. Bytes per second are of the text
// read or written.
#include "fxbase/application/jsonxx/jsonxx.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace {

jsonxx::Object MakeDocument()
{
    jsonxx::Array records;
    for (int i = 0; i < 2000; ++i) {
        jsonxx::Object record;
        // Keys and values alternate in the stream. The quote, the slash, the two-byte UTF-8 letter
        // and the "<" in a tag are there to take the writers through characters that JSON or XML
        // treats specially, and the null and the boolean add further value types.
        record << "id" << i << "name" << "record \"" + std::to_string(i) + "\" / caf\xC3\xA9" << "score" << i * 0.37
               << "active" << (i % 3 == 0) << "tags" << (jsonxx::Array() << "a" << "b<c" << jsonxx::Null());
        records << record;
    }
    jsonxx::Object document;
    document << "records" << records << "count" << 2000;
    return document;
}

// The tree is built on the first call and shared, read-only, by all four benchmarks. Parse asks
// for it before its loop, so in the registered order the building is not timed.
const jsonxx::Object& Document()
{
    static const jsonxx::Object document = MakeDocument();
    return document;
}

void Parse(benchmark::State& state)
{
    const std::string text = Document().toJson();
    for (auto _ : state) {
        // A new object each time, so every parse fills an empty tree; freeing that tree is timed
        // too.
        jsonxx::Object object;
        benchmark::DoNotOptimize(object.parse(text));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void ToJson(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = Document().toJson();
        // The document never changes, so the last iteration's size stands for all of them.
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void ToXml(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = Document().toXml(jsonxx::JSONx);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void WriteCompact(benchmark::State& state)
{
    // Wrapped once before the loop, which keeps the conversion from object to value out of the
    // timing.
    const jsonxx::Value value(Document());
    size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out;
        jsonxx::writeCompact(out, value);
        // The stream starts empty, so its write position is the number of bytes written.
        bytes = size_t(out.tellp());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

} // namespace

BENCHMARK(Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(ToJson)->Unit(benchmark::kMillisecond);
BENCHMARK(ToXml)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteCompact)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
