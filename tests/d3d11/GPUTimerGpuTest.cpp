// GPU queries, timestamp pairs and the profiler on a headless device:
// timestamps that increase, the bounded wait for results, device loss,
// per-frame sections resolved six frames later, and the error records.
#include "TextureTestSupport.h"

#include "core/renderer/ProfilerCapture.h"
#include "d3d11/GPUTimer.h"
#include "d3d11/Query.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/TimeStampQuery.h"

#include <gtest/gtest.h>

using namespace TessTest;
using Tessarine::Core::ProfilerCapture;
using Tessarine::D3D11::GPUTimer;
using Tessarine::D3D11::Query;
using Tessarine::D3D11::RenderDevice;
using Tessarine::D3D11::RenderTarget;
using Tessarine::D3D11::TimeStampQuery;

namespace {

// A device whose loss the test can declare, as a failed present would.
class LosableDevice : public RenderDevice {
public:
    // Sets the flag only. Device objects stay alive, unlike after OnLostDevice, which makes
    // queries drop theirs.
    void DeclareLost() { m_deviceLost = true; }
};

// A query whose result is awaited although nothing was issued: the GPU
// never answers it.
class UnansweredQuery : public Query {
public:
    // Puts the query in the state that End normally leaves, so GetResult starts to wait instead of
    // returning at once.
    void MarkPending() { m_pending = true; }
};

// Runs on a LosableDevice and owns one 256 x 256 target, whose clears are the GPU work being
// timed.
class GPUTimerGpuTest : public TextureGpuFixture {
protected:
    void SetUp() override
    {
        TextureGpuFixture::SetUp();
        // The device is replaced first, so that the target below belongs to the new device and not
        // to the one the base fixture made.
        ASSERT_TRUE(RemakeDevice<LosableDevice>());
        m_target = new RenderTarget();
        ASSERT_TRUE(m_target->Create(256, 256, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    }
    void TearDown() override
    {
        // Released while the device it was made on still exists.
        m_target->Release();
        TextureGpuFixture::TearDown();
    }
    // Some GPU work between two timestamps.
    void Work(int clears = 8)
    {
        // The red value runs from 0 to 7/8 with eight clears, so no two clears in a row are the
        // same.
        for (int i = 0; i < clears; ++i) m_target->Clear(float(i) / clears, 0.5f, 0.25f, 1.0f);
    }
    GPUTimer* Timer() { return m_device->GetGPUTimer(); }
    // Runs n frames with two nested sections each.
    void NestedFrames(uint32_t n)
    {
        for (uint32_t i = 0; i < n; ++i) {
            Timer()->BeginFrame();
            // The pointers are plain tags and are never followed; they come back as m_userValue in
            // the capture, 7 for the outer and 9 for the inner section.
            Timer()->BeginSection("Outer", reinterpret_cast<void*>(uintptr_t(7)));
            Work(2);
            Timer()->BeginSection("Inner", reinterpret_cast<void*>(uintptr_t(9)));
            Work(4);
            // Sections close in reverse order: this ends Inner, the next call ends Outer.
            Timer()->EndSection();
            Timer()->EndSection();
            Timer()->EndFrame();
        }
    }

    RenderTarget* m_target = nullptr;
};

TEST_F(GPUTimerGpuTest, TimestampsIncreaseAcrossGpuWork)
{
    TimeStampQuery first, second;
    first.Create();
    second.Create();
    first.Issue();
    Work();
    second.Issue();
    // Both stamps are issued before either is read, so waiting for the first result does not fall
    // inside the measured interval.
    ASSERT_TRUE(first.Resolve());
    ASSERT_TRUE(second.Resolve());
    EXPECT_GT(first.GetTime(), 0u);
    EXPECT_GT(second.GetTime(), first.GetTime());
    // A billion ticks a second, so one tick is a nanosecond.
    EXPECT_EQ(first.GetFrequency(), 1000000000u);
    EXPECT_FALSE(first.IsDisjoint());
    const double seconds = GPUTimer::TicksToSeconds(first.GetTime(), second.GetTime(), first.GetFrequency());
    EXPECT_GT(seconds, 0.0);
    // A loose limit that still catches a wrong unit, such as ticks taken for seconds.
    EXPECT_LT(seconds, 10.0);
}

TEST_F(GPUTimerGpuTest, TickDifferencesWithUnusableClocksGiveZero)
{
    struct Case {
        uint64_t start, end, frequency;
        double seconds;
    };
    // The first row is 1000 ticks at 1000 a second, one second. With a clock that went back, the
    // unsigned difference 100 - 1100 would wrap to a huge number, so the result must be zero
    // instead.
    const Case cases[] = {
        {100, 1100, 1000, 1.0},
        {0, 500000000, 1000000000, 0.5},
        {100, 1100, 0, 0.0},  // no frequency from the bracket
        {1100, 100, 1000, 0.0}, // clock went back (disjoint interval)
        {5, 5, 1000, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_DOUBLE_EQ(GPUTimer::TicksToSeconds(c.start, c.end, c.frequency), c.seconds);
    }
}

TEST_F(GPUTimerGpuTest, QueryReadsAPendingResultOnce)
{
    Query query;
    ASSERT_TRUE(query.Create(Gpu::QUERY_TIMESTAMP));
    EXPECT_FALSE(query.GetResult()); // nothing issued
    // A timestamp query has no interval, so it is issued by End alone; the disjoint query below
    // needs Begin as well.
    ASSERT_TRUE(query.End());
    EXPECT_TRUE(query.IsPending());
    ASSERT_TRUE(query.GetResult());
    const uint64_t value = query.GetValue();
    EXPECT_GT(value, 0u);
    // Reading the result ends the pending state, so a second read fails, but the value already
    // read stays available.
    EXPECT_FALSE(query.GetResult());
    EXPECT_EQ(query.GetValue(), value);

    Query disjoint;
    ASSERT_TRUE(disjoint.Create(Gpu::QUERY_TIMESTAMP_DISJOINT));
    disjoint.Begin();
    disjoint.End();
    ASSERT_TRUE(disjoint.GetResult());
    // For a disjoint query the value is the clock frequency, not a time.
    EXPECT_EQ(disjoint.GetValue(), 1000000000u);
}

TEST_F(GPUTimerGpuTest, QueryWithoutDeviceObjectIsRefused)
{
    LogCapture log;
    Query query;
    // No query kind has this number, so the object stays without a device query and the three
    // calls below are each refused.
    EXPECT_FALSE(query.Create(99));
    EXPECT_TRUE(HasRecord(log, "Query", 2, "false", "unable to create query"));
    log.Clear();
    EXPECT_FALSE(query.Begin());
    EXPECT_FALSE(query.End());
    EXPECT_FALSE(query.GetResult());
    // One record for each of the three calls; the record of the failed Create was cleared before
    // them.
    EXPECT_EQ(log.Records().size(), 3u);
    for (const LogRecord& record : log.Records()) EXPECT_EQ(record.message, "invalid query");
}

TEST_F(GPUTimerGpuTest, QueryFollowsDeviceLossAndReset)
{
    Query query;
    ASSERT_TRUE(query.Create(Gpu::QUERY_TIMESTAMP));
    // Leaves a result outstanding, so the loss has to discard it.
    query.End();
    ASSERT_TRUE(m_device->OnLostDevice());
    // Only the device's query is gone. The Query object remembers its kind and is filled again by
    // OnResetDevice, without another Create.
    EXPECT_EQ(query.GetQuery(), nullptr);
    EXPECT_FALSE(query.IsPending());
    {
        LogCapture log;
        EXPECT_FALSE(query.GetResult());
        EXPECT_TRUE(log.Contains("invalid query"));
    }
    ASSERT_TRUE(m_device->OnResetDevice());
    ASSERT_NE(query.GetQuery(), nullptr);
    EXPECT_EQ(query.GetKind(), int(Gpu::QUERY_TIMESTAMP));
    // The old result does not survive the reset, so the query must be issued again before it can
    // be read.
    query.End();
    EXPECT_TRUE(query.GetResult());
}

TEST_F(GPUTimerGpuTest, WaitingForAResultEnds)
{
    // A GPU that never answers: the wait ends after the timeout.
    {
        LogCapture log;
        UnansweredQuery query;
        ASSERT_TRUE(query.Create(Gpu::QUERY_TIMESTAMP));
        // In seconds, kept short because the test really waits this long.
        query.SetResultTimeout(0.05);
        query.MarkPending();
        EXPECT_FALSE(query.GetResult());
        // Giving up also ends the pending state, so a later call would not wait again.
        EXPECT_FALSE(query.IsPending());
        EXPECT_TRUE(HasRecord(log, "Query", 2, "false", "query result not available"));
    }
    // A lost device: no waiting at all, whatever the timeout.
    {
        LogCapture log;
        UnansweredQuery query;
        ASSERT_TRUE(query.Create(Gpu::QUERY_TIMESTAMP));
        // Long enough that the test would hang if the wait did not look at the device's state.
        query.SetResultTimeout(1e9);
        // Declared after Create, so the query has its device object and the refusal comes from the
        // wait, not from an invalid query. The cast holds because SetUp made this device type.
        static_cast<LosableDevice*>(m_device.get())->DeclareLost();
        query.MarkPending();
        EXPECT_FALSE(query.GetResult());
        EXPECT_TRUE(log.Contains("query result not available"));
    }
}

TEST_F(GPUTimerGpuTest, NothingIsMeasuredWhileProfilingIsOff)
{
    ASSERT_NE(Timer(), nullptr);
    EXPECT_EQ(GPUTimer::m_instance, Timer());
    EXPECT_FALSE(m_device->IsProfilingEnabled());
    LogCapture log;
    // With profiling on, the first result arrives in the ninth frame, so twelve frames rule out
    // mere delay as the reason for an empty capture.
    NestedFrames(12);
    EXPECT_TRUE(Timer()->GetCapture().GetEntries().GetCount() == 0);
    EXPECT_EQ(Timer()->GetAllocatedSectionCount(), 0u);
    EXPECT_EQ(Timer()->GetAllocatedTimeStampCount(), 0u);
    ProfilerCapture capture;
    EXPECT_FALSE(m_device->GetProfilerCapture(capture));
    EXPECT_TRUE(log.Records().empty());
}

TEST_F(GPUTimerGpuTest, SectionsAreResolvedSixFramesLater)
{
    m_device->SetProfilingEnabled(true);
    ASSERT_TRUE(m_device->IsProfilingEnabled());
    NestedFrames(8);
    EXPECT_EQ(Timer()->GetCapture().GetEntries().GetCount(), 0);

    NestedFrames(1); // the ninth frame resolves the first
    ProfilerCapture capture;
    ASSERT_TRUE(m_device->GetProfilerCapture(capture));
    EXPECT_EQ(capture.GetFrameNumber(), 2u);
    const auto& entries = capture.GetEntries();
    // Two sections from NestedFrames and the root, "Frame Begin", which BeginFrame opens by
    // itself.
    ASSERT_EQ(entries.GetCount(), 3);
    // Listed in the order they ended, children first.
    EXPECT_EQ(entries[0].m_name, "Inner");
    EXPECT_EQ(entries[1].m_name, "Outer");
    EXPECT_EQ(entries[2].m_name, "Frame Begin");
    // Parent indices point into this same list: Inner at 0 leads to Outer at 1, then to the root
    // at 2, whose -1 ends the chain. As children end first, a parent always stands after its
    // child.
    EXPECT_EQ(entries[0].m_parentIndex, 1);
    EXPECT_EQ(entries[1].m_parentIndex, 2);
    EXPECT_EQ(entries[2].m_parentIndex, -1);
    EXPECT_EQ(entries[0].m_userValue, 9u);
    EXPECT_EQ(entries[1].m_userValue, 7u);
    for (int i = 0; i < 3; ++i) {
        // Zero is allowed, since two stamps may fall on the same tick.
        EXPECT_GE(entries[i].m_gpuMilliseconds, 0.0);
        EXPECT_GE(entries[i].m_cpuMilliseconds, 0.0);
    }
    // Enclosing sections take at least as long as what they enclose.
    EXPECT_GE(entries[1].m_gpuMilliseconds, entries[0].m_gpuMilliseconds);
    EXPECT_GE(entries[2].m_gpuMilliseconds, entries[1].m_gpuMilliseconds);
    EXPECT_GT(entries[2].m_gpuMilliseconds, 0.0);
    EXPECT_GE(entries[2].m_cpuMilliseconds, entries[1].m_cpuMilliseconds);

    NestedFrames(1);
    ASSERT_TRUE(m_device->GetProfilerCapture(capture));
    // Each further frame resolves one more, so the capture moves on by one.
    EXPECT_EQ(capture.GetFrameNumber(), 3u);
}

TEST_F(GPUTimerGpuTest, PoolsStopGrowingInSteadyState)
{
    m_device->SetProfilingEnabled(true);
    // Ten frames go past the first resolve in the ninth, so finished frames have begun to hand
    // their objects back and the pools have their full size.
    NestedFrames(10);
    const uint32_t sections = Timer()->GetAllocatedSectionCount();
    const uint32_t stamps = Timer()->GetAllocatedTimeStampCount();
    // Three sections a frame, counting "Frame Begin", for at most eight frames in flight: 24.
    EXPECT_LE(sections, 3u * 8u);
    NestedFrames(20);
    EXPECT_EQ(Timer()->GetAllocatedSectionCount(), sections);
    EXPECT_EQ(Timer()->GetAllocatedTimeStampCount(), stamps);
    // Switching profiling off and on again does not lose pooled objects.
    m_device->SetProfilingEnabled(false);
    NestedFrames(10);
    m_device->SetProfilingEnabled(true);
    NestedFrames(20);
    EXPECT_EQ(Timer()->GetAllocatedSectionCount(), sections);
    EXPECT_EQ(Timer()->GetAllocatedTimeStampCount(), stamps);
}

TEST_F(GPUTimerGpuTest, MisuseIsReportedAndSurvived)
{
    LogCapture log;
    m_device->SetProfilingEnabled(true);
    // Reported and ignored, because no frame is open yet.
    Timer()->BeginSection("Early", nullptr);
    EXPECT_TRUE(HasRecord(log, "GPUTimer", 2, "m_currentFrame", "Error: not began frame"));

    Timer()->EndFrame();
    EXPECT_TRUE(HasRecord(log, "GPUTimer", 2, "m_currentFrame", "Error: must have begun frame to end it"));

    Timer()->BeginFrame();
    // The second call is reported but still opens another "Frame Begin", which is why two sections
    // are open below.
    Timer()->BeginFrame();
    EXPECT_TRUE(HasRecord(log, "GPUTimer", 2, "!m_currentFrame", "Error: frame already began"));
    EXPECT_EQ(Timer()->GetOpenSectionCount(), 2u); // both "Frame Begin" sections
    // These two calls close the "Frame Begin" sections themselves and leave the stack empty, so
    // the third one underflows. EndFrame must then cope with an empty stack.
    Timer()->EndSection();
    Timer()->EndSection();
    EXPECT_FALSE(log.Contains("underflow"));
    Timer()->EndSection();
    EXPECT_TRUE(HasRecord(log, "GPUTimer", 2, "m_profilerStack.size()", "Error : profiler stack underflow"));
    Timer()->EndFrame();

    // Toggling profiling inside a frame leaves an unmatched end.
    log.Clear();
    // Off while the frame and section begin, so neither is put on the stack; EndSection, called
    // with profiling on, finds nothing to close.
    m_device->SetProfilingEnabled(false);
    Timer()->BeginFrame();
    Timer()->BeginSection("Ignored", nullptr);
    m_device->SetProfilingEnabled(true);
    Timer()->EndSection();
    EXPECT_TRUE(log.Contains("Error : profiler stack underflow"));
    Timer()->EndFrame();

    log.Clear();
    Timer()->ReleaseTimeStamp(nullptr);
    EXPECT_TRUE(HasRecord(log, "GPUTimer", 2, "timeStamp", ""));
    NestedFrames(12); // a null query is never handed out
}

} // namespace
