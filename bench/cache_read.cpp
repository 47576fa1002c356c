// Point-cache reading: "P" of a 100,000-point mesh over 240 samples.
//   - PC2: a file written once outside the timing (288 MB), read sample by sample through FbxCache::Read (the
//     sample of each frame into the cache's read buffer), beside a plain read of the same bytes (fseek and fread
//     of each sample into one buffer) (aim: within 2x of the plain read);
//   - Alembic: an Ogawa archive of the same mesh made once by tests/tools/abc_ogawa.py (P of 240 samples at
//     24/s), read through FbxCache::Read at each sample's time, beside a plain read of as many bytes from the
//     archive (one fread of a sample's size per sample) (aim: within 2x).
// A section that cannot be prepared (no python3 for the archive) prints "not available" and is skipped.
#include "sdk/fbx/geometry/FbxCache.h"
#include "sdk/fbx/cache/FbxPC2File.h"
#include "sdk/fbx/core/FbxManager.h"
#include "support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

constexpr int kPoints = 100000;
constexpr int kSamples = 240;
constexpr size_t kSampleBytes = size_t(kPoints) * 12;

std::string TempFile(const char* name)
{
    return (std::filesystem::temp_directory_path() / ("tess_cache_" + std::to_string(::getpid()) + name)).string();
}

struct Files {
    std::string pc2;
    std::string abc;
    ~Files()
    {
        std::error_code error;
        if (!pc2.empty()) std::filesystem::remove(pc2, error);
        if (!abc.empty()) std::filesystem::remove(abc, error);
    }
};

Files& TheFiles()
{
    static Files files;
    return files;
}

// A wave over a grid of points; sample s moves every point up by s / 100.
const std::string& Pc2File()
{
    std::string& path = TheFiles().pc2;
    if (!path.empty()) return path;
    path = TempFile(".pc2");
    FbxPC2File file;
    if (!file.Open(path.c_str(), true) || !file.WriteHeader(kPoints, kSamples, 0.0f, 1.0f)) {
        path.clear();
        return path;
    }
    std::vector<float> sample(size_t(kPoints) * 3);
    for (int s = 0; s < kSamples; ++s) {
        for (int p = 0; p < kPoints; ++p) {
            sample[size_t(p) * 3] = float(p % 316);
            sample[size_t(p) * 3 + 1] = float(s) / 100.0f;
            sample[size_t(p) * 3 + 2] = float(p / 316);
        }
        file.WriteSample(s, sample.data());
    }
    if (!file.Close()) path.clear();
    return path;
}

// The archive: one mesh "/wave" whose P has 240 samples at 24/s (made by the Python writer, sample keys off).
const std::string& AbcFile()
{
    std::string& path = TheFiles().abc;
    if (!path.empty()) return path;
    const std::string out = TempFile(".abc");
    const std::string tools = TessTest::SourceDir() + "/tests/tools";
    const std::string program =
            "import sys, struct, array\n"
            "sys.path.insert(0, sys.argv[1])\n"
            "import abc_ogawa as a\n"
            "n, k = "
            + std::to_string(kPoints) + ", " + std::to_string(kSamples)
            + "\n"
              "arc = a.Archive()\n"
              "ts = arc.add_time_sampling(a.uniform(1.0 / 24.0))\n"
              "obj, g = a.add_schema_object(arc.top, 'wave', 'AbcGeom_PolyMesh_v1')\n"
              "box = [[0.0, 0.0, 0.0, 316.0, 3.0, 316.0]] * k\n"
              "g.add_scalar('.selfBnds', 'float64', 6, ts, {'interpretation': 'box'}, samples=box)\n"
              "p = g.add_array('P', 'float32', 3, ts, {'geoScope': 'vtx', 'interpretation': 'point'})\n"
              "base = array.array('f', [0.0]) * (3 * n)\n"
              "for s in range(k):\n"
              "    base[1] = s / 100.0\n"
              "    p.add_raw_sample(base.tobytes(), n)\n"
              "tri = n - n % 3\n"
              "fi = array.array('i', range(tri)).tobytes()\n"
              "fc = array.array('i', [3] * (tri // 3)).tobytes()\n"
              "ind = g.add_array('.faceIndices', 'int32', 1, ts)\n"
              "cnt = g.add_array('.faceCounts', 'int32', 1, ts)\n"
              "for s in range(k):\n"
              "    ind.add_raw_sample(fi, tri)\n"
              "    cnt.add_raw_sample(fc, tri // 3)\n"
              "open(sys.argv[2], 'wb').write(arc.to_bytes(sample_keys=False))\n";
    const std::string script = TempFile(".py");
    if (FILE* file = std::fopen(script.c_str(), "wb")) {
        std::fwrite(program.data(), 1, program.size(), file);
        std::fclose(file);
    }
    const std::string command = "python3 '" + script + "' '" + tools + "' '" + out + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0 && std::filesystem::exists(out)) path = out;
    std::remove(script.c_str());
    return path;
}

void Counters(benchmark::State& state, const std::string& path, double sum)
{
    std::error_code error;
    state.counters["MB"] = double(std::filesystem::file_size(path, error)) / 1e6;
    state.counters["samples"] = kSamples;
    benchmark::DoNotOptimize(sum);
}

// Every sample through FbxCache::Read; the time of sample i is frame i of the default time mode (PC2) or the
// archive's time of sample i (Alembic).
void ReadThroughCache(benchmark::State& state, int32_t format, const std::string& path, const char* channelName)
{
    if (path.empty()) {
        state.SkipWithError("not available");
        return;
    }
    double sum = 0.0;
    for (auto _ : state) {
        FbxManager* manager = FbxManager::Create();
        FbxCache* cache = FbxCache::Create(manager, "bench");
        cache->SetCacheFileName("", path.c_str());
        cache->SetCacheFileFormat(format);
        FbxErrorState status;
        if (!cache->OpenFileForRead(&status)) {
            state.SkipWithError("the cache did not open");
            manager->Destroy();
            return;
        }
        const int32_t channel = cache->GetChannelIndex(channelName, &status);
        FbxTickTime start, end;
        if (format == FbxCache::eAlembic) cache->GetAnimationRange(channel, start, end, &status);
        sum = 0.0;
        for (int s = 0; s < kSamples; ++s) {
            FbxTickTime time;
            if (format == FbxCache::eAlembic) time = FbxTickTime(start.Get() + s * (FbxTickTime::kTicksPerSecond / 24));
            else time.SetFrame(s);
            float* values = nullptr;
            uint32_t count = 0;
            if (!cache->Read(&values, &count, time, channel) || count != uint32_t(kPoints) * 3) {
                state.SkipWithError("a sample did not read");
                break;
            }
            sum += values[1] + values[count - 1];
        }
        cache->CloseFile();
        manager->Destroy();
    }
    Counters(state, path, sum);
}

// The same number of bytes read with fread, a sample's size at a time (PC2: at each sample's offset).
void PlainRead(benchmark::State& state, const std::string& path, long offset)
{
    if (path.empty()) {
        state.SkipWithError("not available");
        return;
    }
    std::vector<float> buffer(size_t(kPoints) * 3);
    double sum = 0.0;
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) {
            state.SkipWithError("no file");
            return;
        }
        sum = 0.0;
        for (int s = 0; s < kSamples; ++s) {
            if (::fseeko(file, off_t(offset) + off_t(s) * off_t(kSampleBytes), SEEK_SET) != 0
                || std::fread(buffer.data(), kSampleBytes, 1, file) != 1) {
                state.SkipWithError("short file");
                break;
            }
            sum += buffer[1] + buffer.back();
        }
        std::fclose(file);
    }
    Counters(state, path, sum);
}

void BM_Pc2ThroughCache(benchmark::State& state) { ReadThroughCache(state, FbxCache::eMaxPointCacheV2, Pc2File(), ""); }
void BM_Pc2Plain(benchmark::State& state) { PlainRead(state, Pc2File(), 32); }
void BM_AlembicThroughCache(benchmark::State& state)
{
    ReadThroughCache(state, FbxCache::eAlembic, AbcFile(), "/wave[P]");
}
void BM_AlembicPlain(benchmark::State& state) { PlainRead(state, AbcFile(), 16); }

} // namespace

BENCHMARK(BM_Pc2ThroughCache)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Pc2Plain)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AlembicThroughCache)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AlembicPlain)->Unit(benchmark::kMillisecond)->Iterations(3);

static int RunSuite(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

TESS_BENCH_SUITE_MAIN(RunSuite);
