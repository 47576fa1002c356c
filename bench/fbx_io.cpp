// 1 GB read in 16-byte calls through the FBX buffered file beside stdio's fread on the same
// file, and the FBX file copy beside the platform's. The file is made once in a fresh temporary
// folder, which is removed at the end.

#include "platform/os/FileSystem.h"
#include "sdk/fbx/core/FbxBufferedFile.h"
#include "sdk/fbx/core/FbxFile.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Tessarine;

namespace
{

// Measures sequential 16-byte reads through FbxBufferedFileAccess and fread, and whole-file copies
// through FbxFileTools and Platform, all on one generated file. The file is created on the first
// call of TheFile and removed with its folder when that static object is destroyed. Each benchmark
// checks Ok first and skips with an error if the file could not be made. The copy benchmarks write
// their targets into the same folder.
constexpr uint64_t kFileSize = uint64_t(1) << 30;
constexpr size_t kCall = 16;

class BenchFile {
public:
    BenchFile()
    {
        char name[] = "/tmp/fbx-io-XXXXXX";
        // mkdtemp fills in the X characters in place, so name has to be a writable array. On
        // failure m_folder stays empty and the destructor removes nothing.
        if (!::mkdtemp(name)) return;
        m_folder = name;
        m_path = m_folder + "/data.bin";
        FILE* out = std::fopen(m_path.c_str(), "wb");
        if (!out) return;
        // A block is 2^18 words of 4 bytes, 1 MiB, so 1024 writes give exactly kFileSize. A size
        // that is not a multiple of the block would overshoot and fail the readers' total check.
        std::vector<uint32_t> block(1 << 18);
        // The fixed seed makes the contents the same on every run. It must not be zero, because
        // the xor-shift steps would then produce only zeros.
        uint32_t x = 2463534242u;
        for (uint64_t written = 0; written < kFileSize; written += block.size() * 4) {
            for (uint32_t& v : block) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                v = x;
            }
            std::fwrite(block.data(), 4, block.size(), out);
        }
        // fclose flushes the last buffered bytes, so its result counts too. Every earlier return
        // leaves m_ok false.
        m_ok = std::fclose(out) == 0;
    }
    ~BenchFile()
    {
        // The error_code overload reports file system errors instead of throwing out of the
        // destructor.
        std::error_code ignored;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
    }
    bool Ok() const { return m_ok; }
    const std::string& Path() const { return m_path; }
    std::string Target(const char* name) const { return m_folder + "/" + name; }

private:
    std::string m_folder, m_path;
    bool m_ok = false;
};

BenchFile& TheFile()
{
    static BenchFile file;
    return file;
}

void BM_BufferedFileRead16(benchmark::State& state)
{
    if (!TheFile().Ok()) return state.SkipWithError("no data file");
    for (auto _ : state) {
        fbx::FbxBufferedFileAccess file;
        if (!file.OpenPath(TheFile().Path().c_str(), fbx::FbxFileAccess::ModeRead))
            return state.SkipWithError("open failed");
        char buffer[kCall];
        uint64_t total = 0, sum = 0;
        size_t n;
        // A full pass takes 2^30 / 16 = 67,108,864 calls that return data, plus a last one that
        // returns 0.
        while ((n = file.Read(buffer, kCall)) > 0) {
            total += n;
            sum += uint8_t(buffer[0]);
        }
        benchmark::DoNotOptimize(sum);
        // The loop ends on any 0, so the total is what tells a complete read from one that stopped
        // early.
        if (total != kFileSize) return state.SkipWithError("short read");
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kFileSize));
}

void BM_StdioFread16(benchmark::State& state)
{
    if (!TheFile().Ok()) return state.SkipWithError("no data file");
    for (auto _ : state) {
        FILE* file = std::fopen(TheFile().Path().c_str(), "rb");
        if (!file) return state.SkipWithError("open failed");
        char buffer[kCall];
        uint64_t total = 0, sum = 0;
        size_t n;
        while ((n = std::fread(buffer, 1, kCall, file)) > 0) {
            total += n;
            sum += uint8_t(buffer[0]);
        }
        // Closed before the length check, so the early return does not leak the handle.
        std::fclose(file);
        benchmark::DoNotOptimize(sum);
        if (total != kFileSize) return state.SkipWithError("short read");
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kFileSize));
}

void BM_FileToolsCopy(benchmark::State& state)
{
    if (!TheFile().Ok()) return state.SkipWithError("no data file");
    const std::string target = TheFile().Target("copy-fbx.bin");
    for (auto _ : state) {
        if (!fbx::FbxFileTools::Copy(target.c_str(), TheFile().Path().c_str()))
            return state.SkipWithError("copy failed");
        // Deleting the copy is left out of the timing, and each iteration starts without a target
        // file.
        state.PauseTiming();
        Platform::DeleteFile(target);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kFileSize));
}

void BM_PlatformCopyFile(benchmark::State& state)
{
    if (!TheFile().Ok()) return state.SkipWithError("no data file");
    const std::string target = TheFile().Target("copy-platform.bin");
    for (auto _ : state) {
        // The source comes first here, whereas FbxFileTools::Copy takes the target first.
        if (!Platform::CopyFile(TheFile().Path(), target, false)) return state.SkipWithError("copy failed");
        state.PauseTiming();
        Platform::DeleteFile(target);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kFileSize));
}

} // namespace

// Wall-clock time is used so that waiting on the disk counts towards the reported throughput.
BENCHMARK(BM_StdioFread16)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BufferedFileRead16)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PlatformCopyFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FileToolsCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

BENCHMARK_MAIN();
