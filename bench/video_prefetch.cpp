// The video stream prefetcher on a 1080p HAP clip, against ffmpeg's decode
// of the same file (libavformat and libavcodec on one thread, to 32-bit
// pixels). Worker: one core decoding frames into a mapped cache frame's
// texture blocks. Fetch: the whole path, worker decode plus the main
// thread's upload into the GPU texture (Mesa's llvmpipe here, so the copy
// is CPU work too). The clips are made by ffmpeg into /tmp when the run
// starts.

#include "core/system/BaseStreamCacheFrame.h"
#include "core/system/LogMessage.h"
#include "core/system/FileStream.h"
#include "d3d11/RenderDevice.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "video/AvMovieDecoder.h"
#include "video/MovFile.h"
#include "video/d3d11/VideoStreamPrefetcher.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;

namespace {

constexpr int Width = 1920, Height = 1080, Frames = 30;

struct Clip {
    const char* name;
    const char* options;
};

const Clip Clips[] = {
    {"hap", "-format hap"},
    {"hap_q", "-format hap_q"},
    {"hap_alpha", "-format hap_alpha"},
    {"hap_noisy", "-vf noise=alls=40:allf=t -format hap"},
};

std::string ClipPath(const Clip& clip)
{
    const std::string path = std::string("/tmp/tess_bench_hap_1080p_") + clip.name + ".mov";
    if (!std::filesystem::exists(path)) {
        const std::string command = "ffmpeg -v error -y -f lavfi -i testsrc2=s=1920x1080:r=30 -frames:v " +
                                    std::to_string(Frames) + " -pix_fmt rgba -c:v hap " + clip.options + " " + path;
        if (std::system(command.c_str()) != 0) return std::string();
    }
    return path;
}

// A headless render device for the run.
struct Device {
    Device()
    {
        uint32_t level = 0;
        if (Platform::Gpu::CreateDevice(nullptr, &gpu, &level, &context) != Platform::Gpu::S_OK) return;
        device = std::make_unique<D3D11::RenderDevice>();
        if (!device->CreateFromDevice(gpu, context)) device.reset();
    }
    ~Device()
    {
        if (context) context->ClearState();
        device.reset();
        if (context) context->Release();
        if (gpu) gpu->Release();
    }
    Platform::Gpu::Device* gpu = nullptr;
    Platform::Gpu::Context* context = nullptr;
    std::unique_ptr<D3D11::RenderDevice> device;
};

Device& TheDevice()
{
    static Device device;
    return device;
}

void BM_PrefetcherWorker(benchmark::State& state, const Clip& clip)
{
    TessarineVideo::MovFile movie;
    const std::string path = ClipPath(clip);
    if (!TheDevice().device || path.empty() || !movie.Open(path)) {
        state.SkipWithError("no device or no clip");
        return;
    }
    D3D11::VideoStreamPrefetcher prefetcher;
    if (!prefetcher.InitFromMovFile(&movie)) {
        state.SkipWithError("prefetcher refused the clip");
        return;
    }
    // Nothing is requested: the worker idles while this thread decodes into
    // one mapped cache frame.
    Core::BaseStreamCacheFrame* cacheFrame = prefetcher.GetCacheFrame(0);
    cacheFrame->Map();
    int32_t frame = 0;
    for (auto _ : state) {
        if (!prefetcher.DecodeFrame(cacheFrame, frame)) {
            state.SkipWithError("decode failed");
            break;
        }
        frame = (frame + 1) % Frames;
    }
    cacheFrame->Upload();
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PrefetcherFetch(benchmark::State& state, const Clip& clip)
{
    TessarineVideo::MovFile movie;
    const std::string path = ClipPath(clip);
    if (!TheDevice().device || path.empty() || !movie.Open(path)) {
        state.SkipWithError("no device or no clip");
        return;
    }
    D3D11::VideoStreamPrefetcher prefetcher;
    if (!prefetcher.InitFromMovFile(&movie)) {
        state.SkipWithError("prefetcher refused the clip");
        return;
    }
    uint32_t frame = 0;
    for (auto _ : state) {
        // As a player does: the frame to draw and the one after it.
        prefetcher.RequestFrames(frame, 2);
        if (prefetcher.FetchFrame(frame, true) < 0) {
            state.SkipWithError("fetch failed");
            break;
        }
        frame = (frame + 1) % Frames;
    }
    TheDevice().context->Flush();
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Ffmpeg(benchmark::State& state, const Clip& clip)
{
    const std::string path = ClipPath(clip);
    auto file = std::make_unique<Core::FileStream>();
    TessarineVideo::AvMovieDecoder decoder;
    if (path.empty() || !file->Open(path, true, false) ||
        decoder.Open(std::move(file)) != TessarineVideo::AvMovieDecoder::OpenResult::Opened) {
        state.SkipWithError("no clip or libavcodec cannot decode it");
        return;
    }
    std::vector<uint8_t> pixels(size_t(Width) * Height * 4);
    int32_t frame = 0;
    for (auto _ : state) {
        if (!decoder.DecodeFrame(frame, pixels.data(), Width * 4, TessarineVideo::AvMovieDecoder::PixelOrder::Bgra)) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::ClobberMemory();
        frame = (frame + 1) % Frames;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

bool Quiet(int, const std::string&, int, const std::string&, const std::string&)
{
    return true;
}

int Register()
{
    Core::SetLogCallback(&Quiet);
    for (const Clip& clip : Clips) {
        benchmark::RegisterBenchmark((std::string("PrefetcherWorker/") + clip.name).c_str(), BM_PrefetcherWorker, clip)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("PrefetcherFetch/") + clip.name).c_str(), BM_PrefetcherFetch, clip)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("Ffmpeg/") + clip.name).c_str(), BM_Ffmpeg, clip)
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}

// The clips' benchmarks are registered, and the engine's log silenced,
// only when this suite runs.
int RunSuite(int argc, char** argv)
{
    Register();
    return TessBench::RunSuiteBenchmarks(argc, argv);
}

} // namespace

TESS_BENCH_SUITE_MAIN(RunSuite);
