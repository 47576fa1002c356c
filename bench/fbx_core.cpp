// The FBX core's hot paths beside plain equivalents: 100 MB of UTF-8 turned
// into UTF-16 by the library and by glibc's iconv (mostly ASCII names, and
// text of mostly two- and three-byte characters).

#include "sdk/fbx/core/FbxText.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <iconv.h>

using namespace Tessarine::fbx;

namespace
{

constexpr size_t kTextBytes = 100 * 1000 * 1000;

const std::string& Utf8Text(int kind)
{
    static const std::string texts[2] = {
            [] {
                const std::string piece = "Model::Body_042|Lcl Translation caf\xc3\xa9 Skeleton::Hips ";
                std::string text;
                text.reserve(kTextBytes + piece.size());
                while (text.size() < kTextBytes) text += piece;
                return text;
            }(),
            [] {
                const std::string piece = "\xd0\xa1\xd0\xba\xd0\xb5\xd0\xbb\xd0\xb5\xd1\x82 \xe9\xaa\xa8\xe6\x9e\xb6_"
                                          "\xe3\x83\x8e\xe3\x83\xbc\xe3\x83\x89 \xf0\x9f\x98\x80 ";
                std::string text;
                text.reserve(kTextBytes + piece.size());
                while (text.size() < kTextBytes) text += piece;
                return text;
            }(),
    };
    return texts[kind];
}

void BM_Utf8ToWide(benchmark::State& state)
{
    const std::string& text = Utf8Text(int(state.range(0)));
    for (auto _ : state) {
        char16_t* wide = nullptr;
        const size_t units = ConvertUtf8ToWide(text.c_str(), &wide);
        benchmark::DoNotOptimize(units);
        MemRelease(wide);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_Utf8ToWide)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_IconvUtf8ToWide(benchmark::State& state)
{
    const std::string& text = Utf8Text(int(state.range(0)));
    iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("no iconv converter");
        return;
    }
    for (auto _ : state) {
        const size_t capacity = (text.size() + 1) * 2;
        auto* wide = static_cast<char*>(std::calloc(text.size() + 1, 2));
        char* in = const_cast<char*>(text.c_str());
        size_t inLeft = text.size() + 1;
        char* out = wide;
        size_t outLeft = capacity;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in, &inLeft, &out, &outLeft) == size_t(-1)) state.SkipWithError("iconv failed");
        benchmark::DoNotOptimize(wide);
        std::free(wide);
    }
    iconv_close(cd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_IconvUtf8ToWide)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
