// The colour and blur post effects as a layer's chain at 1920 x 1080 RGBA8
// on the machine's GPU (llvmpipe here): Colour Grading, Apply Colour LUT
// (the same 33^3 grade as ffmpeg's), Glow of 6 levels, Directional Blur (25
// pixels along x), Radial Blur and Tone Map, each node's
// ProcessColourBuffer on the buffer the one before handed on, waited for by
// a one-texel read-back.
// Beside it ffmpeg's CPU chain "lut3d=file=grade.cube:interp=tetrahedral,
// gblur=sigma=8,avgblur=sizeX=12:sizeY=1" (a 33^3 grade) over 100 frames of
// its testsrc2 source, timed by its own -benchmark (real time) minus a run
// of the source alone, reported per frame (aim: ours within 1.5 x). And the
// glow alone beside one full-screen pass (Invert): its whole chain should
// cost at most three such passes.
#include "BenchRenderer.h"
#include "core/system/Ref.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/postfx/ColourGradingNode.h"
#include "fwd/postfx/ColourLUTPostProcess.h"
#include "fwd/postfx/DirectionalBlurNode.h"
#include "fwd/postfx/GlowPostProcess.h"
#include "fwd/postfx/InvertPostProcess.h"
#include "fwd/postfx/RadialBlurPostProcess.h"
#include "fwd/postfx/ToneMapPostProcess.h"
#include "fwd/render/RenderContext.h"
#include "fwd/shading/CubeLUTFile.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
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
constexpr int kCubeSize = 33;

struct Bench : TessBench::BenchRenderer {
    Core::Ref<D3D11::Texture> staging;
    std::vector<uint8_t> picture;
    std::unique_ptr<Fwd::ColourGradingNode> grading;
    std::unique_ptr<Fwd::CubeLUTFile> grade;
    std::unique_ptr<Fwd::ColourLUTPostProcess> lut;
    std::unique_ptr<Fwd::ToneMapPostProcess> toneMap;
    std::unique_ptr<Fwd::GlowPostProcess> glow;
    std::unique_ptr<Fwd::DirectionalBlurNode> directional;
    std::unique_ptr<Fwd::RadialBlurPostProcess> radial;
    std::unique_ptr<Fwd::InvertPostProcess> invert;
    std::string folder;

    bool Create()
    {
        if (!CreateRenderer()) return false;
        context->m_frameWidth = int32_t(kWidth);
        context->m_frameHeight = int32_t(kHeight);
        // Bars with bright spots: something to glow, streak and smear.
        picture.resize(size_t(kWidth) * kHeight * 4);
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                uint8_t* p = &picture[(size_t(y) * kWidth + x) * 4];
                const uint32_t bar = x * 8 / kWidth;
                p[0] = uint8_t((bar & 1) ? 230 : 40);
                p[1] = uint8_t((bar & 2) ? 200 : 30);
                p[2] = uint8_t((bar & 4) ? 210 : 50);
                p[3] = 255;
                if (((x / 120) + (y / 120)) % 5 == 0 && (x % 120) < 12 && (y % 120) < 12) p[0] = p[1] = p[2] = 255;
            }
        folder = (std::filesystem::temp_directory_path() / ("bench-grade-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(folder);
        WriteGrade(folder + "/grade.cube");
        grading = std::make_unique<Fwd::ColourGradingNode>();
        grade = std::make_unique<Fwd::CubeLUTFile>();
        if (!grade->Load(folder + "/grade.cube")) return false;
        lut = std::make_unique<Fwd::ColourLUTPostProcess>();
        lut->m_lutFile = grade.get();
        toneMap = std::make_unique<Fwd::ToneMapPostProcess>();
        toneMap->m_mode = 6;
        toneMap->m_adaptionRate.SetValue(0.1f);
        toneMap->m_exposure.SetValue(1.0f);
        toneMap->m_iso.SetValue(100.0f);
        toneMap->m_fstop.SetValue(1.0f);
        toneMap->m_gamma.SetValue(2.2f);
        glow = std::make_unique<Fwd::GlowPostProcess>();
        glow->m_intensity.SetValue(1.0f);
        glow->m_blurScale.SetValue(1.0f);
        glow->m_threshold.SetValue(0.6f);
        glow->m_softness.SetValue(0.7f);
        glow->m_levelCount = 6;
        glow->m_blendModeColour = 2;
        directional = std::make_unique<Fwd::DirectionalBlurNode>();
        directional->m_blurLength.SetValue(25.0f / (0.98f * float(kWidth)));
        radial = std::make_unique<Fwd::RadialBlurPostProcess>();
        radial->m_intensity.SetValue(0.5f);
        radial->m_blurScale.SetValue(1.0f);
        radial->m_threshold.SetValue(0.7f);
        invert = std::make_unique<Fwd::InvertPostProcess>();
        staging = Core::Ref<D3D11::Texture>(new D3D11::Texture());
        return staging->CreateStaging(1, 1, Gpu::FORMAT_R8G8B8A8_UNORM);
    }

    // A warm grade: red lifted, blue lowered, a little contrast.
    static void WriteGrade(const std::string& path)
    {
        std::ofstream out(path);
        out << "LUT_3D_SIZE " << kCubeSize << "\n";
        for (int b = 0; b < kCubeSize; ++b)
            for (int g = 0; g < kCubeSize; ++g)
                for (int r = 0; r < kCubeSize; ++r) {
                    const float n = float(kCubeSize - 1);
                    auto curve = [](float v) { return v * v * (3.0f - 2.0f * v) * 0.3f + v * 0.7f; };
                    out << std::min(1.0f, curve(float(r) / n) * 1.05f) << " " << curve(float(g) / n) << " "
                        << curve(float(b) / n) * 0.92f << "\n";
                }
    }

    ~Bench()
    {
        if (!folder.empty()) std::filesystem::remove_all(folder);
        invert.reset();
        radial.reset();
        directional.reset();
        glow.reset();
        toneMap.reset();
        lut.reset();
        grade.reset();
        grading.reset();
        ReleaseManager();
    }

    D3D11::RenderTargetCache& Cache() { return *device->GetRenderTargetCache(); }

    D3D11::RenderTarget* Buffer()
    {
        D3D11::RenderTarget* buffer =
            Cache().GetRenderTarget(int32_t(kWidth), int32_t(kHeight), Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        if (buffer)
            D3D11::RenderDevice::GetGpuContext()->UpdateSubresource(buffer->GetTexture()->GetTexture(), 0, nullptr,
                                                                    picture.data(), kWidth * 4, 0);
        return buffer;
    }

    // The chain's nodes, then the reference pass.
    std::array<Fwd::BasePostProcessNode*, 7> Nodes()
    {
        return {grading.get(), lut.get(), glow.get(), directional.get(), radial.get(), toneMap.get(), invert.get()};
    }
    void Chain(D3D11::RenderTarget*& buffer)
    {
        for (size_t i = 0; i + 1 < Nodes().size(); ++i) Nodes()[i]->ProcessColourBuffer(buffer, context.get());
    }
    void Finish(D3D11::RenderTarget* target) { TessBench::WaitForGpu(*staging, *target->GetTexture(), true); }
};

Bench* g_bench = nullptr;

Bench* GetBench(benchmark::State& state)
{
    return TessBench::GetShared(g_bench, state, [](Bench&) {});
}

void BM_ColourBlurChain(benchmark::State& state)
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

// One node alone (0 grading, 1 look-up table, 2 glow, 3 directional, 4
// radial, 5 tone map, 6 invert: one full-screen pass, the glow's yardstick).
void BM_ColourBlurNode(benchmark::State& state)
{
    Bench* b = GetBench(state);
    if (!b->device) return;
    Fwd::BasePostProcessNode* node = b->Nodes()[size_t(state.range(0))];
    D3D11::RenderTarget* warm = b->Buffer();
    node->ProcessColourBuffer(warm, b->context.get());
    b->Finish(warm);
    b->Cache().UnlockRenderTarget(warm);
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

// ffmpeg's real time for 100 frames, with the chain or the source alone.
double FfmpegRealTime(const std::string& folder, bool chain)
{
    const std::string filters =
            "lut3d=file='" + folder + "/grade.cube':interp=tetrahedral,gblur=sigma=8,avgblur=sizeX=12:sizeY=1";
    return TessBench::FfmpegRealTime(kWidth, kHeight, kFfmpegFrames, chain ? filters : "");
}

void BM_FfmpegChain(benchmark::State& state)
{
    Bench* b = GetBench(state);
    for (auto _ : state) {
        const double source = FfmpegRealTime(b->folder, false), chain = FfmpegRealTime(b->folder, true);
        if (source < 0 || chain < 0) {
            state.SkipWithError("ffmpeg is not available");
            break;
        }
        state.SetIterationTime((chain - source) / kFfmpegFrames);
    }
}

BENCHMARK(BM_ColourBlurChain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColourBlurNode)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegChain)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) { return TessBench::RunBenchmarks(argc, argv, g_bench); }
