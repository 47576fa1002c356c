// The vision operations on a 1280 x 720 RGBA8 image, one pass each, and the
// chain of a video filter graph (Blur of 4 iterations, Edge Detect in its
// Canny mode, Replace Colour: 11 passes), on the machine's GPU (llvmpipe
// here). Each iteration waits for the GPU through a one-texel read-back. A
// simple pass reads and writes the image once: about 7.4 MB, which the
// "bytes_per_second" column turns into the bandwidth the pass reached (the
// bound: 0.2 ms a pass at the development machine's 40 GB/s).
#include "BenchRenderer.h"
#include "core/system/Ref.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace Tessarine;
namespace Gpu = Platform::Gpu;

constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 720;
// One read and one write of the image.
constexpr int64_t kPassBytes = int64_t(kWidth) * kHeight * 4 * 2;
// Blur x 4 (two passes each), Canny (two), Replace Colour (one).
constexpr int kChainPasses = 11;

struct Bench : TessBench::BenchRenderer {
    std::unique_ptr<Fwd::VisionProcessingUtils> vision;
    Core::Ref<D3D11::Texture> input;
    Core::Ref<D3D11::Texture> staging;

    bool Create()
    {
        if (!CreateRenderer()) return false;
        vision = std::make_unique<Fwd::VisionProcessingUtils>();
        // A busy picture: every texel differs from its neighbours.
        std::vector<uint8_t> texels(size_t(kWidth) * kHeight * 4);
        uint32_t seed = 12345;
        for (uint8_t& t : texels) {
            seed = seed * 1664525u + 1013904223u;
            t = uint8_t(seed >> 24);
        }
        input = Core::Ref<D3D11::Texture>(new D3D11::Texture());
        staging = Core::Ref<D3D11::Texture>(new D3D11::Texture());
        return input->Create(kWidth, kHeight, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, texels.data(), kWidth * 4,
                             Gpu::FORMAT_UNKNOWN, false, Gpu::FORMAT_UNKNOWN) &&
               staging->CreateStaging(1, 1, Gpu::FORMAT_R8G8B8A8_UNORM);
    }

    ~Bench()
    {
        vision.reset();
        ReleaseManager();
    }

    D3D11::RenderTargetCache& Cache() { return *device->GetRenderTargetCache(); }

    // "Edge Detect" in its Canny mode: the Sobel gradient, then the maxima
    // across the edges.
    D3D11::RenderTarget* Canny(D3D11::Texture* image)
    {
        D3D11::RenderTarget* gradient = vision->EdgeDetectSobelXY(image, context.get(), 0.1f, 1.0f);
        if (!gradient) return nullptr;
        D3D11::RenderTarget* edges =
            vision->NonMaximalSupressEdges(gradient->GetTexture(), image, context.get(), 0.1f, 1.0f, 1.0f);
        Cache().UnlockRenderTarget(gradient);
        return edges;
    }
    // "Replace Colour" with its defaults: black keyed out to transparent.
    D3D11::RenderTarget* ReplaceColour(D3D11::Texture* image)
    {
        static const float key[4] = {0, 0, 0, 1}, replacement[4] = {0, 0, 0, 0};
        return vision->ColourKey(image, context.get(), 10.0f, 0.05f, key, replacement, false, 1.0f);
    }

    // Waits until the GPU wrote the target: one texel read back.
    void Finish(D3D11::RenderTarget* target)
    {
        if (!target) return;
        TessBench::WaitForGpu(*staging, *target->GetTexture(), true);
    }
};

Bench* g_bench = nullptr;

Bench* GetBench(benchmark::State& state)
{
    return TessBench::GetShared(g_bench, state, [](Bench&) {});
}

// Runs the passes (which return a borrowed target) once outside the timing,
// then per iteration, giving the target back each time; "per_pass" divides
// the time by the number of full-screen passes.
void RunPass(benchmark::State& state, const std::function<D3D11::RenderTarget*(Bench&)>& pass, int passes = 1)
{
    Bench* b = GetBench(state);
    if (!b->device) return;
    D3D11::RenderTarget* warm = pass(*b); // compiles the effect
    b->Finish(warm);
    b->Cache().UnlockRenderTarget(warm);
    for (auto _ : state) {
        D3D11::RenderTarget* out = pass(*b);
        b->Finish(out);
        b->Cache().UnlockRenderTarget(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPassBytes * passes);
    state.counters["per_pass"] = benchmark::Counter(
        double(passes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CloneTarget(benchmark::State& state)
{
    RunPass(state, [](Bench& b) { return b.vision->CloneTarget(b.input, b.context.get()); });
}

void BM_MirrorVideo(benchmark::State& state)
{
    RunPass(state, [](Bench& b) { return b.vision->MirrorVideo(0.5f, b.input, b.context.get(), 0.5f, 0.3f); });
}

void BM_TransformVideo(benchmark::State& state)
{
    RunPass(state, [](Bench& b) {
        return b.vision->TransformVideo(b.input, b.context.get(), 0.1f, 0.2f, 0.3f, 1.2f, 0.9f, 1, 2);
    });
}

void BM_Swizzle(benchmark::State& state)
{
    static const int32_t selectors[4] = {2, 1, 0, 4};
    RunPass(state, [](Bench& b) { return b.vision->Swizzle(b.input, b.context.get(), selectors); });
}

// A blend formula reads two images: the image and the target it replaces.
void BM_BlendWithMode(benchmark::State& state)
{
    static const float colour[4] = {1, 1, 1, 0.5f};
    RunPass(state, [](Bench& b) {
        D3D11::RenderTarget* target = b.vision->CloneTarget(b.input, b.context.get());
        b.vision->BlendWithMode(target, b.input, b.context.get(), 8, colour);
        return target;
    });
}

void BM_Smooth(benchmark::State& state)
{
    RunPass(state, [](Bench& b) { return b.vision->Smooth(b.input, b.context.get(), nullptr); }, 2);
}

void BM_EdgeDetectCanny(benchmark::State& state)
{
    RunPass(state, [](Bench& b) { return b.Canny(b.input); }, 2);
}

void BM_ReplaceColour(benchmark::State& state)
{
    RunPass(state, [](Bench& b) { return b.ReplaceColour(b.input); });
}

// Blur x 4, Canny, Replace Colour; every image but the last goes back at once.
void BM_FilterChain(benchmark::State& state)
{
    RunPass(
        state,
        [](Bench& b) {
            D3D11::RenderTarget* current = nullptr;
            auto step = [&](D3D11::RenderTarget* next) {
                if (current) b.Cache().UnlockRenderTarget(current);
                current = next;
            };
            for (int i = 0; i < 4; ++i)
                step(b.vision->Smooth(current ? current->GetTexture() : b.input.Get(), b.context.get(), nullptr));
            step(b.Canny(current->GetTexture()));
            step(b.ReplaceColour(current->GetTexture()));
            return current;
        },
        kChainPasses);
}

BENCHMARK(BM_CloneTarget)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MirrorVideo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TransformVideo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Swizzle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlendWithMode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Smooth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EdgeDetectCanny)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReplaceColour)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterChain)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

static int RunSuite(int argc, char** argv) { return TessBench::RunBenchmarks(argc, argv, g_bench); }

TESS_BENCH_SUITE_MAIN(RunSuite);
