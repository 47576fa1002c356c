// The engine's own GPU benchmark ("Lighting", "Particles", "Fields") on this
// machine's device, with its figures in milliseconds per frame.
//
//   bench_gpu_benchmark          the benchmark's scenes and target size, but
//                                5 measurements of 5 frames (a software
//                                rasteriser takes minutes over the full run)
//   bench_gpu_benchmark --full   10 measurements of 50 frames, as the
//                                render device's benchmark runs them
//   bench_gpu_benchmark --tiny   320 x 180, small scenes: a quick check
#include "BenchDevice.h"

#include "fwd/device/Benchmark.h"
#include "fwd/device/EngineRenderDevice.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

static int RunSuite(int argc, char** argv)
{
    using Tessarine::Fwd::Benchmark;
    Benchmark::Settings settings;
    settings.m_framesPerMeasurement = 5;
    settings.m_measurements = 5;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--full")) {
            settings = Benchmark::Settings();
        } else if (!std::strcmp(argv[i], "--tiny")) {
            settings.m_width = 320;
            settings.m_height = 180;
            settings.m_particleCount = 65536;
            settings.m_fieldSize = 64;
        } else {
            std::fprintf(stderr, "usage: %s [--full | --tiny]\n", argv[0]);
            return 2;
        }
    }
    Tessarine::Fwd::RenderDevice device;
    if (!TessBench::CreateBenchRenderDevice(device)) {
        std::fprintf(stderr, "no GPU device\n");
        return 1;
    }
    device.EnsureFrameTargets(64, 64);
    auto benchmark = std::make_unique<Benchmark>(settings);
    const auto start = std::chrono::steady_clock::now();
    benchmark->Run();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("GPU benchmark at %d x %d, %u measurements of %u frames, %u particles, field %d^3 (%.1f s)\n",
                settings.m_width, settings.m_height, settings.m_measurements, settings.m_framesPerMeasurement,
                settings.m_particleCount, settings.m_fieldSize, wall);
    for (uint32_t i = 0; i < benchmark->GetTestCount(); ++i)
        std::printf("  %-10s %9.2f ms per frame\n", benchmark->GetTestName(i).c_str(), benchmark->GetScore(i) * 1000.0);
    std::printf("  %-10s %9.2f ms per frame\n", "total", benchmark->GetTotalScore() * 1000.0);
    benchmark.reset(); // its timestamps belong to the device
    device.Close();
    return 0;
}

TESS_BENCH_SUITE_MAIN(RunSuite);
