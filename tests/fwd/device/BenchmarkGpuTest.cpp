// The GPU benchmark: its trimmed mean, its test names, and a run of its
// three scenes on tiny targets through the engine's render device, which
// gives every borrowed target back and measures nothing without a frame
// target.

#include "../support/LogCapture.h"
#include "../support/gpu/RenderDeviceFixture.h"
#include "FwdTestSupport.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/device/Benchmark.h"
#include "fwd/device/EngineRenderDevice.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace TessTest;
namespace Fwd = Tessarine::Fwd;

namespace {

TEST(Benchmark, TheTrimmedMeanLeavesOutTheSmallestAndTheLargest)
{
    struct Case {
        std::vector<double> values;
        double mean;
    } cases[] = {
        {{1, 2, 2, 3, 3, 3, 4, 4, 5, 9}, 3.25},
        {std::vector<double>(10, 0.004), 0.0}, // nothing lies strictly between
        {{5, 1, 5, 3, 1}, 3.0},                // every copy of an extreme goes
        {{2, 7}, 0.0},
        {{}, 0.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(Fwd::Benchmark::TrimmedMean(c.values), c.mean) << c.values.size();
}

TEST(Benchmark, ItNamesItsThreeTests)
{
    Fwd::Benchmark benchmark;
    EXPECT_EQ(benchmark.GetTestCount(), 3u);
    EXPECT_EQ(benchmark.GetTestName(0), "Lighting");
    EXPECT_EQ(benchmark.GetTestName(1), "Particles");
    EXPECT_EQ(benchmark.GetTestName(2), "Fields");
    EXPECT_EQ(benchmark.GetTestName(3), "");
    EXPECT_EQ(benchmark.GetScore(3), 0.0);
    EXPECT_EQ(benchmark.GetTotalScore(), 0.0);
    EXPECT_EQ(benchmark.GetSettings().m_width, 1920);
    EXPECT_EQ(benchmark.GetSettings().m_particleCount, 1048576u);
}

using BenchmarkGpuTest = RenderDeviceFixtureOf<Fwd::RenderDevice>;

TEST_F(BenchmarkGpuTest, TheThreeScenesAreTimedOnTinyTargetsAndGiveTheirTargetsBack)
{
    Fwd::Benchmark::Settings tiny;
    tiny.m_width = 32;
    tiny.m_height = 18;
    tiny.m_framesPerMeasurement = 2;
    tiny.m_measurements = 4;
    tiny.m_particleCount = 4096;
    tiny.m_fieldSize = 8;
    Fwd::Benchmark benchmark(tiny);

    // No frame target yet: nothing is measured.
    benchmark.Run();
    EXPECT_EQ(benchmark.GetTotalScore(), 0.0);

    m_device->EnsureFrameTargets(32, 18);
    Tessarine::D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    const int lentBefore = CountLent(cache);
    LogCapture log(true);
    benchmark.Run();
    double sum = 0.0;
    for (uint32_t i = 0; i < 3; ++i) {
        const double score = benchmark.GetScore(i);
        // Four measurements that differ leave at least one strictly between
        // the extremes; a frame of a tiny scene takes well under a second.
        EXPECT_GT(score, 0.0) << benchmark.GetTestName(i);
        EXPECT_LT(score, 1.0) << benchmark.GetTestName(i);
        sum += score;
    }
    EXPECT_DOUBLE_EQ(benchmark.GetTotalScore(), sum);
    EXPECT_EQ(CountLent(cache), lentBefore);
    // The pipeline still binds the last drawn scene's vertex and index
    // buffers when its nodes go, which the buffers report as a leak; any
    // other error is the benchmark's.
    for (const LogRecord& record : log.Records()) {
        if (record.message.find("MemLeak") == std::string::npos) {
            EXPECT_LT(record.level, 2) << record.file << ": " << record.message;
        }
    }

    // The device hands out a benchmark of the default sizes, owned by the caller.
    std::unique_ptr<Tessarine::Core::Benchmark> made(m_device->CreateBenchmark());
    ASSERT_NE(dynamic_cast<Fwd::Benchmark*>(made.get()), nullptr);
    EXPECT_EQ(static_cast<Fwd::Benchmark*>(made.get())->GetSettings().m_width, 1920);
}

} // namespace
