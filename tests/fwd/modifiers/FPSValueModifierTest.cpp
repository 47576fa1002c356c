// The frame-rate counter's rings, with the time between samples from a
// clock the test moves: frames per second, the mean CPU frame time and the
// mean GPU frame time over the last ten samples.
#include "core/system/TimeSource.h"
#include "fwd/modifiers/FPSValueModifierNode.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/Envelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

using namespace Tessarine;
using Tessarine::Fwd::FPSValueModifierNode;

namespace {

// Microsecond counts, moved by the test.
class FpsManualClock : public Core::TimeSource {
public:
    int64_t GetCounter() override { return m_counter; }
    int64_t GetFrequency() override { return 1000000; }
    void Advance(double seconds) { m_counter += int64_t(std::llround(seconds * 1e6)); }
    int64_t m_counter = 5000000;
};

// One sample after the clock moved by the lap.
struct FpsSample {
    double lap = 0.0;
    float step = 1.0f / 60.0f;
    double gpuRate = 0.0;
};

float FpsRun(FPSValueModifierNode& node, FpsManualClock& clock, const std::vector<FpsSample>& samples)
{
    for (const FpsSample& s : samples) {
        clock.Advance(s.lap);
        node.TakeSample(s.step, s.gpuRate);
    }
    return node.m_counterValue;
}

std::vector<FpsSample> FpsSteady(int count, double lap, double gpuRate = 0.0)
{
    return std::vector<FpsSample>(size_t(count), FpsSample{lap, 1.0f / 60.0f, gpuRate});
}

TEST(FPSValueModifierTest, RingMeansInEveryMode)
{
    struct Case {
        const char* name;
        int32_t mode;
        std::vector<FpsSample> samples;
        float expected;
    };
    std::vector<FpsSample> twelve;
    // Laps of 1..12 ms: the last ten are 3..12, whose mean is 7.5 ms.
    for (int i = 1; i <= 12; ++i) twelve.push_back({i * 0.001, 1.0f / 60.0f, 0.0});
    std::vector<FpsSample> three = {{0.010}, {0.020}, {0.030}};
    const Case cases[] = {
        {"nothing sampled: FPS", 0, {}, 0.0f},
        {"nothing sampled: CPU", 1, {}, 0.0f},
        {"nothing sampled: GPU", 2, {}, 0.0f},
        {"paused clock only", 0, {{0.1, 0.0f}, {0.1, 0.0f}}, 0.0f},
        {"steady 60 fps", 0, FpsSteady(20, 1.0 / 60.0), 60.0f},
        {"steady 60 fps in milliseconds", 1, FpsSteady(20, 1.0 / 60.0), 16.6667f},
        {"the last ten of twelve", 1, twelve, 7.5f},
        {"fewer than ten: the ones taken", 1, three, 20.0f},
        {"GPU at 200 fps", 2, FpsSteady(12, 0.02, 200.0), 5.0f},
        // Samples without a GPU measurement add nothing to the GPU ring.
        {"GPU rates 0, 100, 0, 50", 2, {{0.02, 1.0f / 60.0f, 0.0}, {0.02, 1.0f / 60.0f, 100.0},
                                        {0.02, 1.0f / 60.0f, 0.0}, {0.02, 1.0f / 60.0f, 50.0}}, 15.0f},
        {"GPU never measured", 2, FpsSteady(5, 0.02, 0.0), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FpsManualClock clock;
        FPSValueModifierNode node(&clock);
        node.m_counterMode = c.mode;
        EXPECT_NEAR(FpsRun(node, clock, c.samples), c.expected, 2e-3);
    }
}

// A frame with a step of 0 adds nothing, but the value is recomputed from
// the rings (here in the mode just chosen); an unknown mode keeps it.
TEST(FPSValueModifierTest, APausedFrameRecomputesAndAnUnknownModeKeepsTheValue)
{
    FpsManualClock clock;
    FPSValueModifierNode node(&clock);
    FpsRun(node, clock, FpsSteady(10, 0.025));
    EXPECT_NEAR(node.m_counterValue, 40.0f, 1e-3);
    node.m_counterMode = FPSValueModifierNode::kCpuMilliseconds;
    EXPECT_NEAR(FpsRun(node, clock, {{5.0, 0.0f}}), 25.0f, 1e-3);
    EXPECT_EQ(node.m_sampleCount, 10u);
    node.m_counterMode = 9;
    EXPECT_NEAR(FpsRun(node, clock, {{0.5}}), 25.0f, 1e-3);
    EXPECT_EQ(node.m_sampleCount, 11u);
}

// A player that steps by a fixed amount per frame installs it: every lap
// reads it, whatever the wall clock did.
TEST(FPSValueModifierTest, AFixedLapReplacesTheTimersLap)
{
    FpsManualClock clock;
    FPSValueModifierNode node(&clock);
    FPSValueModifierNode::SetFixedLap(1.0 / 30.0);
    const float value = FpsRun(node, clock, FpsSteady(4, 0.5));
    FPSValueModifierNode::SetFixedLap(0.0);
    EXPECT_NEAR(value, 30.0f, 1e-3);
    EXPECT_NEAR(FpsRun(node, clock, FpsSteady(10, 0.5)), 2.0f, 1e-4);
}

// The value reaches a target through the modifier's combine, as is: no
// scale, no offset.
TEST(FPSValueModifierTest, TheValueIsAddedToTheTarget)
{
    FpsManualClock clock;
    FPSValueModifierNode node(&clock);
    node.SetEndTime(100000);
    FpsRun(node, clock, FpsSteady(3, 0.05));
    Scenegraph::RenderContext context;
    node.Evaluate(nullptr, &context);
    Scenegraph::Envelope target("Target", 1.5f);
    target.Evaluate(0.0f);
    node.ApplyToEnvelope(&context, nullptr, &target, 0.0f, false);
    EXPECT_NEAR(target.GetValue(), 21.5f, 1e-3);
    EXPECT_EQ(node.GetTypeId() % FPSValueModifierNode::kPrime, 0u);
    EXPECT_TRUE(node.IsKindOf(Scenegraph::BaseModifierNode::kTypeId));
}

} // namespace
