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
// cost at most three such passes. Each node and the chain print the texels
// their passes read a pixel ("taps") and their time in single passes
// ("floors"): the blurs' taps set their cost.
#include "FfmpegBench.h"
#include "PostChainBench.h"
#include "fwd/postfx/ColourGradingNode.h"
#include "fwd/postfx/ColourLUTPostProcess.h"
#include "fwd/postfx/DirectionalBlurNode.h"
#include "fwd/postfx/GlowPostProcess.h"
#include "fwd/postfx/InvertPostProcess.h"
#include "fwd/postfx/RadialBlurPostProcess.h"
#include "fwd/postfx/ToneMapPostProcess.h"
#include "fwd/shading/CubeLUTFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

using namespace Tessarine;

constexpr int kCubeSize = 33;

struct Bench : TessBench::PostChainBench {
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
        if (!CreateChainRenderer()) return false;
        // Bars with bright spots: something to glow, streak and smear.
        FillPicture([](uint32_t x, uint32_t y, uint8_t* p) {
            const uint32_t bar = x * 8 / kWidth;
            p[0] = uint8_t((bar & 1) ? 230 : 40);
            p[1] = uint8_t((bar & 2) ? 200 : 30);
            p[2] = uint8_t((bar & 4) ? 210 : 50);
            p[3] = 255;
            if (((x / 120) + (y / 120)) % 5 == 0 && (x % 120) < 12 && (y % 120) < 12) p[0] = p[1] = p[2] = 255;
        });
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
        return CreateReadBack();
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

    // The chain's nodes, then the reference pass.
    std::array<Fwd::BasePostProcessNode*, 7> Nodes()
    {
        return {grading.get(), lut.get(), glow.get(), directional.get(), radial.get(), toneMap.get(), invert.get()};
    }
    void Chain(D3D11::RenderTarget*& buffer)
    {
        for (size_t i = 0; i + 1 < Nodes().size(); ++i) Nodes()[i]->ProcessColourBuffer(buffer, context.get());
    }
};

Bench* g_bench = nullptr;

Bench* GetBench(benchmark::State& state)
{
    return TessBench::GetShared(g_bench, state, [](Bench&) {});
}

// The texels each node's passes read for a pixel, as the effects are
// defined (a bilinear sample one, a trilinear one two, smaller targets by
// their share of the area): grading 1; the look-up table the pixel and the
// four corners of its tetrahedron in the 3D table; glow the threshold's
// four texels for each half-size texel (one a pixel), then over its levels
// (a third of the area in all) the downsamples' reads, the 7 + 7 blur taps
// and the upsample, and the full-size apply's two reads; directional blur
// the pixel and its 50 samples along the line; radial blur the source, six
// passes of 8 samples and the output's two reads; tone map the luminance,
// its pyramid of 2 x 2 averages (a third) and the apply's two reads;
// invert 1.
constexpr std::array<double, 7> kNodeTaps = {1, 5, 1 + 16.0 / 3 + 2, 51, 1 + 6 * 8 + 2, 1 + 1.0 / 3 + 2, 1};

// One full-screen pass (the invert), measured first: the floor, the mean
// of its runs (repetitions included).
double g_passMs = 0.0;
double g_passSumMs = 0.0;
int g_passRuns = 0;

void BM_ColourBlurChain(benchmark::State& state)
{
    Bench* b = GetBench(state);
    if (!b->device) return;
    const double ms = TessBench::TimeOnFreshBuffers(state, *b, [b](D3D11::RenderTarget*& buffer) { b->Chain(buffer); });
    double taps = 0;
    for (size_t i = 0; i + 1 < kNodeTaps.size(); ++i) taps += kNodeTaps[i];
    TessBench::CountAgainstFloor(state, ms, g_passMs, taps);
}

// One node alone (0 grading, 1 look-up table, 2 glow, 3 directional, 4
// radial, 5 tone map, 6 invert: one full-screen pass, the floor; it runs
// first).
void BM_ColourBlurNode(benchmark::State& state)
{
    Bench* b = GetBench(state);
    if (!b->device) return;
    const size_t node = size_t(state.range(0));
    const double ms = TessBench::TimeNodeOnFreshBuffers(state, *b, b->Nodes()[node]);
    if (node == 6) g_passMs = (g_passSumMs += ms) / ++g_passRuns;
    TessBench::CountAgainstFloor(state, ms, g_passMs, kNodeTaps[node]);
}

// ffmpeg's chain per frame; its grade is the bench's own file.
void BM_FfmpegChain(benchmark::State& state)
{
    Bench* b = GetBench(state);
    TessBench::RunFfmpegChain(state, Bench::kWidth, Bench::kHeight, Bench::kFfmpegFrames,
                              "lut3d=file='" + b->folder +
                                      "/grade.cube':interp=tetrahedral,gblur=sigma=8,avgblur=sizeX=12:sizeY=1");
}

BENCHMARK(BM_ColourBlurNode)->Arg(6)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColourBlurChain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegChain)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

static int RunSuite(int argc, char** argv) { return TessBench::RunBenchmarks(argc, argv, g_bench); }

TESS_BENCH_SUITE_MAIN(RunSuite);
