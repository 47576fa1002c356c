// The statistics overlay: the GPU frame rate from the frame timestamps, its
// 30-frame mean, the overlay's layout and its lines drawn into the frame.
#include "FrameTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

using namespace TessTest;
using Tessarine::Core::Colour;
using Tessarine::D3D11::RenderDevice;

namespace {

class StatisticsGpuTest : public FrameGpuFixture {
protected:
    void SetUp() override { ASSERT_TRUE(MakeDevice(256, 256)); }
};

TEST(StatisticsTest, FrameRateOfAMeasuredFrame)
{
    const double cases[][2] = {
        {1.0 / 60.0, 60.0}, {0.1, 10.0}, {1e-4, 5000.0}, {2e-4, 5000.0}, {1e-5, 0.0}, {0.0, 0.0}, {-0.5, 0.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(RenderDevice::FrameRateOfSeconds(c[0]), c[1], 1e-9) << c[0];
}

TEST(StatisticsTest, LayoutFollowsTheViewport)
{
    float step = 0, size = 0;
    RenderDevice::StatisticsLayout(1920, 1080, step, size);
    EXPECT_NEAR(step, 0.041026f, 1e-6f);
    EXPECT_NEAR(0.9f - step, 0.858974f, 1e-6f);
    EXPECT_NEAR(0.9f - 2 * step, 0.817949f, 1e-6f);
    // The bitmap text multiplies the size argument by 48 / width: each
    // character is one line step high.
    EXPECT_NEAR(size * 48.0f / 1920.0f, step, 1e-6f);
    RenderDevice::StatisticsLayout(0, 0, step, size); // no viewport: no division by zero
    EXPECT_TRUE(std::isfinite(step) && std::isfinite(size));
}

TEST(StatisticsTest, WorkingSetMatchesTheKernelsFigure)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    uint64_t kiB = 0;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) kiB = std::stoull(line.substr(6));
    ASSERT_GT(kiB, 0u);
    const double bytes = double(RenderDevice::GetWorkingSetBytes());
    EXPECT_GT(bytes, kiB * 1024.0 * 0.5);
    EXPECT_LT(bytes, kiB * 1024.0 * 2.0);
}

TEST_F(StatisticsGpuTest, RateIsMeasuredOnceSevenTimestampsWereIssued)
{
    EXPECT_EQ(m_device->GetAverageFrameRate(), 0.0);
    EXPECT_DOUBLE_EQ(m_device->GetAverageFrameTime(), 1e5);
    for (int frame = 0; frame < 3; ++frame) {
        DrawFrame(Colour());
        m_device->UpdateGPUFrameRate(); // six timestamps at most: nothing measured
    }
    EXPECT_EQ(m_device->GetAverageFrameRate(), 0.0);
    for (int frame = 0; frame < 4; ++frame) {
        DrawFrame(Colour());
        m_device->UpdateGPUFrameRate();
    }
    const double rate = m_device->GetGPUFrameRate();
    EXPECT_GE(rate, 0.0);
    EXPECT_LE(rate, 5000.0);
    double mean = m_device->GetAverageFrameRate();
    EXPECT_GE(mean, rate / 30.0);
    EXPECT_LE(mean, 4 * 5000.0 / 30.0);
    EXPECT_NEAR(m_device->GetAverageFrameTime(), 1.0 / std::max(mean, 1e-5), 1e-9);
}

TEST_F(StatisticsGpuTest, OverlayLinesAreDrawnAtTheTopLeft)
{
    const char* extra[] = {"Extra line of the caller", nullptr};
    ASSERT_TRUE(m_device->BeginFrame());
    EXPECT_TRUE(m_device->DrawStatistics(extra, 2));
    ASSERT_TRUE(m_device->EndFrame());
    const std::vector<uint8_t> pixels = ReadFrame();
    // Lines from y = 0.9 down by 0.023 each (f = 1.3): rows 9 to about 30
    // of 256, from x = -0.95 (column 6).
    uint32_t lit = 0, outside = 0;
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x)
            if (pixels[(size_t(y) * 256 + x) * 4] > 32) {
                ++lit;
                outside += y < 8 || y > 34 || x < 6;
            }
    EXPECT_GT(lit, 200u);
    EXPECT_EQ(outside, 0u);
    // The extra line is the sixth: some of its pixels lie below the fifth.
    bool sixth = false;
    for (uint32_t y = 26; y <= 34 && !sixth; ++y)
        for (uint32_t x = 6; x < 100; ++x) sixth = sixth || pixels[(size_t(y) * 256 + x) * 4] > 32;
    EXPECT_TRUE(sixth);
}

} // namespace
