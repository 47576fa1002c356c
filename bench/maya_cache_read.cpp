// Maya point-cache reading: a one-file "mcx" cache of 100,000 points (FloatVectorArray) x 240 frames, written once
// outside the timing through the cache handle, then
//   - every frame read in order through awCacheFile (exact reads: the data file walks forward group by group),
//   - the same bytes read plainly (fread of the whole file in frame-sized blocks, floats byte-swapped) (aim: the
//     cache within 2x of this),
//   - every frame read once in a shuffled order through awCacheFile (each time search may rescan the file from
//     its start).
#include "sdk/fbx/cache/FbxMayaCacheFile.h"
#include "sdk/fbx/components/aw/awcache/awCacheFile.h"
#include "sdk/fbx/components/aw/awcache/awCacheFileIffIO.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

constexpr uint32_t kPoints = 100000;
constexpr int kFrames = 240;
constexpr int32_t kTicksPerFrame = 250;

const std::string& Folder()
{
    static const std::string folder = [] {
        const std::string path = "/tmp/bench_maya_cache_" + std::to_string(::getpid()) + "/";
        std::filesystem::create_directories(path);
        FbxMayaCacheFile cache;
        bool ok = cache.Create(path.c_str(), "cache", 0, "mcx", kTicksPerFrame);
        int index = 0;
        ok = ok && cache.AddChannel("pPlaneShape1", "positions", 6, index);
        std::vector<float> points(size_t(kPoints) * 3);
        for (int f = 0; f < kFrames && ok; ++f) {
            for (uint32_t i = 0; i < kPoints; ++i) {
                points[i * 3] = float(i % 317);
                points[i * 3 + 1] = float(i / 317);
                points[i * 3 + 2] = float(f) * 0.01f;
            }
            const int32_t t = f * kTicksPerFrame;
            ok = cache.BeginWrite(t) && cache.Write(index, t, points.data(), kPoints) && cache.EndWrite();
        }
        ok = ok && cache.Finish();
        if (!ok) std::fprintf(stderr, "maya_cache_read: the cache could not be written\n");
        return path;
    }();
    return folder;
}

awCacheFile* OpenCache()
{
    auto* cache = new awCacheFile();
    cache->setFolder(awWideString(Folder().c_str(), awEncoding::Utf8));
    cache->setBaseName(awWideString(u"cache"));
    if (!cache->readDescription() || !cache->setIO(new awCacheFileIffIO(awCacheFileIO::kRead, cache->format())) ||
        !cache->io()->open(cache->dataFileName())) {
        cache->release();
        return nullptr;
    }
    return cache;
}

void Counters(benchmark::State& state)
{
    std::error_code error;
    state.counters["MB"] = double(std::filesystem::file_size(Folder() + "cache.mcx", error)) / 1e6;
    state.counters["frames"] = kFrames;
}

void ReadFrames(benchmark::State& state, bool shuffled)
{
    std::vector<int32_t> times;
    for (int f = 0; f < kFrames; ++f) times.push_back(f * kTicksPerFrame);
    if (shuffled) std::shuffle(times.begin(), times.end(), std::mt19937(7));
    std::vector<float> points(size_t(kPoints) * 3);
    for (auto _ : state) {
        awCacheFile* cache = OpenCache();
        if (cache == nullptr) {
            state.SkipWithError("the cache does not open");
            return;
        }
        double sum = 0;
        for (int32_t t : times) {
            uint32_t count = kPoints;
            if (!cache->readChannel(0, t, points.data(), count, false)) {
                state.SkipWithError("a frame does not read");
                break;
            }
            // Every point of the frame holds the frame's z: a read that skipped data shows here.
            const float z = float(t / kTicksPerFrame) * 0.01f;
            if (points[2] != z || points[size_t(kPoints) * 3 - 1] != z) {
                state.SkipWithError("a frame reads wrong values");
                break;
            }
            sum += points[2];
            points[2] = -1;
            points[size_t(kPoints) * 3 - 1] = -1;
        }
        benchmark::DoNotOptimize(sum);
        cache->release();
    }
    Counters(state);
}

void BM_MayaCacheInOrder(benchmark::State& state) { ReadFrames(state, false); }
void BM_MayaCacheShuffled(benchmark::State& state) { ReadFrames(state, true); }

void BM_MayaCachePlainRead(benchmark::State& state)
{
    const std::string path = Folder() + "cache.mcx";
    std::vector<uint8_t> block(size_t(kPoints) * 12);
    std::vector<float> points(size_t(kPoints) * 3);
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) {
            state.SkipWithError("the data file does not open");
            return;
        }
        double sum = 0;
        size_t n = 0;
        while ((n = std::fread(block.data(), 1, block.size(), file)) > 0) {
            for (size_t i = 0; i + 4 <= n; i += 4) {
                uint32_t v;
                std::memcpy(&v, &block[i], 4);
                v = __builtin_bswap32(v);
                std::memcpy(&points[i / 4], &v, 4);
            }
            sum += points[2];
        }
        std::fclose(file);
        benchmark::DoNotOptimize(sum);
    }
    Counters(state);
}

} // namespace

BENCHMARK(BM_MayaCacheInOrder)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MayaCachePlainRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MayaCacheShuffled)->Unit(benchmark::kMillisecond)->Iterations(3);

static int RunSuite(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Folder(); // the cache is written before anything is timed
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code error;
    std::filesystem::remove_all(Folder(), error);
    return 0;
}

TESS_BENCH_SUITE_MAIN(RunSuite);
