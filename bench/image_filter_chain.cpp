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
#include "FfmpegBench.h"
#include "PostChainBench.h"
#include "fwd/postfx/CaptureFramePostProcessNode.h"
#include "fwd/postfx/EdgeDetectPostProcessingNode.h"
#include "fwd/postfx/VisionFilterPostProcessNodes.h"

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

#include <unistd.h>

namespace {

using namespace Tessarine;

constexpr const char* kFfmpegChain = "gblur=sigma=1.5,dilation,median,sobel,lutrgb";

struct Bench : TessBench::PostChainBench {
    std::unique_ptr<Fwd::BlurPostProcessNode> blur;
    std::unique_ptr<Fwd::DilatePostProcessNode> dilate;
    std::unique_ptr<Fwd::MedianFilterPostProcessNode> median;
    std::unique_ptr<Fwd::EdgeDetectPostProcessingNode> edges;
    std::unique_ptr<Fwd::ThresholdPostProcessNode> threshold;
    std::unique_ptr<Fwd::CaptureFramePostProcessNode> capture;
    std::string folder;

    bool Create()
    {
        if (!CreateChainRenderer()) return false;
        FillGradientGrid();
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
        return CreateReadBack();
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

    std::array<Fwd::BasePostProcessNode*, 5> Nodes()
    {
        return {blur.get(), dilate.get(), median.get(), edges.get(), threshold.get()};
    }
    void Chain(D3D11::RenderTarget*& buffer)
    {
        for (Fwd::BasePostProcessNode* node : Nodes()) node->ProcessColourBuffer(buffer, context.get());
    }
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
    TessBench::TimeOnFreshBuffers(state, *b, [b](D3D11::RenderTarget*& buffer) { b->Chain(buffer); });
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
    TessBench::TimeNodeOnFreshBuffers(state, *b, b->Nodes()[size_t(state.range(0))], false);
}

// One iteration: ffmpeg's chain per frame, its source's time taken away.
void BM_FfmpegChain(benchmark::State& state)
{
    TessBench::RunFfmpegChain(state, Bench::kWidth, Bench::kHeight, Bench::kFfmpegFrames, kFfmpegChain);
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
    const std::string read = "convert -size " + std::to_string(Bench::kWidth) + "x" + std::to_string(Bench::kHeight) +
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

static int RunSuite(int argc, char** argv) { return TessBench::RunBenchmarks(argc, argv, g_bench); }

TESS_BENCH_SUITE_MAIN(RunSuite);
