// The image post effects as a layer's chain at 1920 x 1080 RGBA8 on the
// machine's GPU (llvmpipe here): Blur of 3 iterations, Dilate, Median
// Filter, Edge Detect (Sobel 3 x 3) and Threshold, each node's
// ProcessColourBuffer on the buffer the one before handed on, waited for by
// a one-texel read-back. Beside it ffmpeg's CPU chain of the same kinds of
// work, "gblur=sigma=1.5,dilation,median,sobel,lutrgb", over 100 frames of
// its testsrc2 source, timed by its own -benchmark (real time) minus a run
// of the source alone, reported per frame (aim: ours within 1.5 x). And a
// PNG capture of the frame per frame ("Capture Image File": copy, read-back,
// encoding and the write) beside ImageMagick writing the same pixels as a
// PNG, its run reading them alone taken away (aim: within 1.2 x).
#include "BenchRenderer.h"
#include "FfmpegBench.h"
#include "core/system/Ref.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/postfx/CaptureFramePostProcessNode.h"
#include "fwd/postfx/EdgeDetectPostProcessingNode.h"
#include "fwd/postfx/VisionFilterPostProcessNodes.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace Tessarine;
namespace Gpu = Platform::Gpu;

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;
constexpr int kFfmpegFrames = 100;
constexpr const char* kFfmpegChain = "gblur=sigma=1.5,dilation,median,sobel,lutrgb";

struct Bench : TessBench::BenchRenderer {
    Core::Ref<D3D11::Texture> staging;
    std::vector<uint8_t> picture;
    std::unique_ptr<Fwd::BlurPostProcessNode> blur;
    std::unique_ptr<Fwd::DilatePostProcessNode> dilate;
    std::unique_ptr<Fwd::MedianFilterPostProcessNode> median;
    std::unique_ptr<Fwd::EdgeDetectPostProcessingNode> edges;
    std::unique_ptr<Fwd::ThresholdPostProcessNode> threshold;
    std::unique_ptr<Fwd::CaptureFramePostProcessNode> capture;
    std::string folder;

    bool Create()
    {
        if (!CreateRenderer()) return false;
        context->m_frameWidth = int32_t(kWidth);
        context->m_frameHeight = int32_t(kHeight);
        // A picture with structure at every scale: gradients and a grid.
        picture.resize(size_t(kWidth) * kHeight * 4);
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                uint8_t* p = &picture[(size_t(y) * kWidth + x) * 4];
                p[0] = uint8_t(x * 255 / kWidth);
                p[1] = uint8_t(y * 255 / kHeight);
                p[2] = ((x / 40 + y / 40) & 1) ? 220 : 30;
                p[3] = 255;
            }
        blur = std::make_unique<Fwd::BlurPostProcessNode>();
        blur->m_iterations.SetValue(3.0f);
        dilate = std::make_unique<Fwd::DilatePostProcessNode>();
        median = std::make_unique<Fwd::MedianFilterPostProcessNode>();
        edges = std::make_unique<Fwd::EdgeDetectPostProcessingNode>();
        edges->m_mode = Fwd::EdgeDetectPostProcessingNode::kModeSobel;
        threshold = std::make_unique<Fwd::ThresholdPostProcessNode>();
        threshold->m_threshold.SetValue(0.5f);
        threshold->m_falloffRange.SetValue(0.2f);
        threshold->m_falloffPower.SetValue(1.0f);
        folder = (std::filesystem::temp_directory_path() / ("bench-capture-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(folder);
        capture = std::make_unique<Fwd::CaptureFramePostProcessNode>();
        capture->m_folder = folder;
        capture->m_prefix = "frame";
        capture->m_autoNumber = false;
        capture->m_overwrite = true;
        capture->m_imageFileFormat = Fwd::CaptureFramePostProcessNode::kFormatPng;
        std::ofstream(folder + "/frame.rgba", std::ios::binary)
            .write(reinterpret_cast<const char*>(picture.data()), std::streamsize(picture.size()));
        staging = Core::Ref<D3D11::Texture>(new D3D11::Texture());
        return staging->CreateStaging(1, 1, Gpu::FORMAT_R8G8B8A8_UNORM);
    }

    ~Bench()
    {
        capture.reset();
        if (!folder.empty()) std::filesystem::remove_all(folder);
        threshold.reset();
        edges.reset();
        median.reset();
        dilate.reset();
        blur.reset();
        ReleaseManager();
    }

    D3D11::RenderTargetCache& Cache() { return *device->GetRenderTargetCache(); }

    // The layer's buffer, holding the picture.
    D3D11::RenderTarget* Buffer()
    {
        D3D11::RenderTarget* buffer =
            Cache().GetRenderTarget(int32_t(kWidth), int32_t(kHeight), Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        if (buffer)
            RenderDevice()->UpdateSubresource(buffer->GetTexture()->GetTexture(), 0, nullptr, picture.data(),
                                              kWidth * 4, 0);
        return buffer;
    }
    static Gpu::Context* RenderDevice() { return D3D11::RenderDevice::GetGpuContext(); }

    std::array<Fwd::BasePostProcessNode*, 5> Nodes()
    {
        return {blur.get(), dilate.get(), median.get(), edges.get(), threshold.get()};
    }
    void Chain(D3D11::RenderTarget*& buffer)
    {
        for (Fwd::BasePostProcessNode* node : Nodes()) node->ProcessColourBuffer(buffer, context.get());
    }
    void Finish(D3D11::RenderTarget* target) { TessBench::WaitForGpu(*staging, *target->GetTexture(), true); }
};

Bench* g_bench = nullptr;

Bench* GetBench(benchmark::State& state)
{
    return TessBench::GetShared(g_bench, state, [](Bench&) {});
}

// The chain on a buffer filled before the timing starts.
void BM_ImageFilterChain(benchmark::State& state)
{
    Bench* b = GetBench(state);
    if (!b->device) return;
    D3D11::RenderTarget* warm = b->Buffer(); // compiles the effects
    b->Chain(warm);
    b->Finish(warm);
    b->Cache().UnlockRenderTarget(warm);
    for (auto _ : state) {
        state.PauseTiming();
        D3D11::RenderTarget* buffer = b->Buffer();
        b->Finish(buffer);
        state.ResumeTiming();
        b->Chain(buffer);
        b->Finish(buffer);
        b->Cache().UnlockRenderTarget(buffer);
    }
}

// One node of the chain alone (0 blur, 1 dilate, 2 median, 3 edges, 4
// threshold): where the chain's time goes. A full-screen pass costs about
// the same everywhere; blur, median and threshold (full amount, linear
// blend) finish with a one-draw alpha copy in place of the two-draw
// composite.
void BM_ImageFilterNode(benchmark::State& state)
{
    Bench* b = GetBench(state);
    if (!b->device) return;
    Fwd::BasePostProcessNode* node = b->Nodes()[size_t(state.range(0))];
    for (auto _ : state) {
        state.PauseTiming();
        D3D11::RenderTarget* buffer = b->Buffer();
        b->Finish(buffer);
        state.ResumeTiming();
        node->ProcessColourBuffer(buffer, b->context.get());
        b->Finish(buffer);
        b->Cache().UnlockRenderTarget(buffer);
    }
}

// One iteration: ffmpeg's chain per frame, its source's time taken away.
void BM_FfmpegChain(benchmark::State& state)
{
    TessBench::RunFfmpegChain(state, kWidth, kHeight, kFfmpegFrames, kFfmpegChain);
}

// One PNG capture of the frame (written over the same name each time).
void BM_CapturePng(benchmark::State& state)
{
    Bench* b = GetBench(state);
    if (!b->device) return;
    D3D11::RenderTarget* buffer = b->Buffer();
    b->Finish(buffer);
    for (auto _ : state) b->capture->ProcessColourBuffer(buffer, b->context.get());
    b->Cache().UnlockRenderTarget(buffer);
}

// The wall time of one shell command; negative when it failed.
double CommandSeconds(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return status == 0 ? took.count() : -1.0;
}

// ImageMagick writing the frame's pixels as a PNG, less its run that reads
// them and writes nothing.
void BM_ImageMagickPng(benchmark::State& state)
{
    Bench* b = GetBench(state);
    if (!b->device) return;
    const std::string read = "convert -size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                             " -depth 8 rgba:'" + b->folder + "/frame.rgba' ";
    for (auto _ : state) {
        const double png = CommandSeconds(read + "'" + b->folder + "/magick.png'");
        const double none = CommandSeconds(read + "null:");
        if (png < 0 || none < 0) {
            state.SkipWithError("ImageMagick is not available");
            break;
        }
        state.SetIterationTime(std::max(png - none, 0.0));
    }
}

BENCHMARK(BM_ImageFilterChain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageFilterNode)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegChain)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_CapturePng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageMagickPng)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) { return TessBench::RunBenchmarks(argc, argv, g_bench); }
