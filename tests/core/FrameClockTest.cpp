#include "core/system/FrameClock.h"
#include "core/system/HighResolutionTimer.h"
#include "core/system/TimeSource.h"

#include <gtest/gtest.h>

using namespace Tessarine::Core;

namespace {

// A counter in milliseconds that moves only when told to.
class ManualTimeSource : public TimeSource {
public:
    int64_t GetCounter() override { return m_counter; }
    int64_t GetFrequency() override { return m_frequency; }

    void Advance(int64_t ticks) { m_counter += ticks; }
    int64_t m_counter = 5000;
    int64_t m_frequency = 1000;
};

const double kEps = 1e-12;

TEST(HighResolutionTimerTest, FramesPerSecondOverBlocksOf61Samples)
{
    ManualTimeSource source;
    source.m_frequency = 60; // one count is one frame at 60 Hz
    HighResolutionTimer timer(true, &source);
    EXPECT_TRUE(timer.IsRunning());
    for (int i = 1; i <= 60; ++i) {
        source.Advance(1);
        timer.Sample();
    }
    EXPECT_EQ(timer.GetFramesPerSecond(), 0.0);
    source.Advance(1);
    timer.Sample();
    EXPECT_NEAR(timer.GetFramesPerSecond(), 60.0, 1e-9);
    EXPECT_NEAR(timer.GetTotalSeconds(), 61.0 / 60.0, kEps);

    // The next block starts from zero: laps of 1/30 s give 30.
    for (int i = 0; i < 61; ++i) {
        source.Advance(2);
        timer.Sample();
    }
    EXPECT_NEAR(timer.GetFramesPerSecond(), 30.0, 1e-9);
}

TEST(HighResolutionTimerTest, LapsAndTotalsWhileRunningAndStopped)
{
    ManualTimeSource source;
    HighResolutionTimer timer(false, &source);
    EXPECT_FALSE(timer.IsRunning());
    source.Advance(100);
    timer.Sample(); // not running: no sample
    EXPECT_EQ(timer.GetLapSeconds(), 0.0);

    timer.Toggle();
    EXPECT_TRUE(timer.IsRunning());
    source.Advance(250);
    timer.Sample();
    EXPECT_NEAR(timer.GetLapSeconds(), 0.25, kEps);
    EXPECT_NEAR(timer.GetTotalSeconds(), 0.25, kEps);

    // A counter that runs backwards gives a lap of 0 but a negative total.
    source.Advance(-400);
    timer.Sample();
    EXPECT_EQ(timer.GetLapSeconds(), 0.0);
    EXPECT_NEAR(timer.GetTotalSeconds(), -0.15, kEps);

    // Stopped: samples are ignored, the last lap and total are kept.
    timer.Toggle();
    EXPECT_FALSE(timer.IsRunning());
    source.Advance(1000);
    timer.Sample();
    EXPECT_NEAR(timer.GetTotalSeconds(), -0.15, kEps);
}

class FrameClockTest : public ::testing::Test {
protected:
    // One frame of the given length in milliseconds, then a tick.
    void Frame(int64_t ms)
    {
        source.Advance(ms);
        clock.Tick();
    }

    ManualTimeSource source;
    FrameClock clock{&source};
};

TEST_F(FrameClockTest, StoppedClockStepsNothing)
{
    source.Advance(20);
    clock.Tick();
    EXPECT_FALSE(clock.IsRunning());
    EXPECT_EQ(clock.GetDelta(), 0.0);
    EXPECT_EQ(clock.GetTime(), 0.0);

    clock.Restart(false);
    Frame(20);
    EXPECT_NEAR(clock.GetDelta(), 0.02, kEps);
    clock.Toggle();
    Frame(20);
    EXPECT_EQ(clock.GetDelta(), 0.0);
}

TEST_F(FrameClockTest, WarmUpFollowsEachFrameThenTheMeanWithinHalfAndTwice)
{
    clock.Restart(true);
    // The first 30 ticks step by their own frame time.
    Frame(30);
    EXPECT_NEAR(clock.GetDelta(), 0.03, kEps);
    for (int i = 1; i < 30; ++i) {
        Frame(10);
        EXPECT_NEAR(clock.GetDelta(), 0.01, kEps) << "tick " << i;
    }
    EXPECT_NEAR(clock.GetTime(), 0.32, kEps);

    // Tick 31: the mean of the 30 stored frames (0.32 / 30) is smoothed in;
    // real time is ahead by more than that, so the step doubles.
    const double mean30 = 0.32 / 30.0;
    Frame(40);
    EXPECT_NEAR(clock.GetDelta(), 2.0 * mean30, kEps);
    const double behind = 0.36 - clock.GetTime();

    // Tick 32 lands exactly on real time when that is within twice the mean.
    Frame(0);
    EXPECT_NEAR(clock.GetDelta(), behind, kEps);
    EXPECT_NEAR(clock.GetTime(), 0.36, kEps);

    // Tick 33: a short frame would put the clock ahead; the step is at
    // least half the mean of the 32 stored frames.
    const double mean32 = 0.36 / 32.0;
    Frame(1);
    EXPECT_NEAR(clock.GetDelta(), 0.5 * mean32, kEps);
    EXPECT_GT(clock.GetTime(), 0.361);
}

TEST_F(FrameClockTest, LongFrameResynchronises)
{
    clock.Restart(true);
    for (int i = 0; i < 40; ++i) Frame(10);
    const double before = clock.GetTime();
    Frame(1500);
    EXPECT_NEAR(clock.GetTime(), 1.9, kEps);
    EXPECT_NEAR(clock.GetDelta(), 1.9 - before, kEps);
    // The hitch was not stored: the next frame is smoothed with 10 ms frames.
    Frame(10);
    EXPECT_NEAR(clock.GetDelta(), 0.01, kEps);
}

TEST_F(FrameClockTest, FullRingIncludesTheCurrentFrame)
{
    clock.Restart(true);
    for (int i = 0; i < 700; ++i) Frame(10);
    EXPECT_NEAR(clock.GetTime(), 7.0, 1e-9);
    // Once 300 frames are stored the mean covers the whole ring, this
    // frame's entry included: (299 × 0.01 + 0.04) / 300.
    Frame(40);
    EXPECT_NEAR(clock.GetDelta(), 2.0 * (2.99 + 0.04) / 300.0, 1e-9);
}

TEST_F(FrameClockTest, RestartKeepsTheRingAndAdvanceSkipsSmoothing)
{
    clock.Restart(true);
    for (int i = 0; i < 31; ++i) Frame(10);
    clock.Restart(true);
    EXPECT_EQ(clock.GetTime(), 0.0);
    EXPECT_EQ(clock.GetDelta(), 0.0);
    // A fresh clock would step 50 ms here; this one keeps smoothing.
    Frame(50);
    EXPECT_NEAR(clock.GetDelta(), 0.02, kEps);
    EXPECT_EQ(clock.GetRawDelta(), 0.0); // a tick catches the raw time up

    const double time = clock.GetTime();
    const double delta = clock.GetDelta();
    source.Advance(70);
    clock.Advance();
    EXPECT_EQ(clock.GetTime(), time);
    EXPECT_EQ(clock.GetDelta(), delta);
    EXPECT_NEAR(clock.GetRawDelta(), 0.07, kEps);
}

TEST(FrameClockSystemTest, RunsOnTheSystemClock)
{
    FrameClock clock;
    clock.Restart(true);
    clock.Tick();
    EXPECT_GE(clock.GetDelta(), 0.0);
    EXPECT_GE(clock.GetTime(), 0.0);
}

} // namespace
