// The progress tracker: totals and values kept within bounds, percentages, the callback with its user value, and
// the cancel state a false answer leaves.

#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/io/FbxProgressTracker.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// An amount to add, then the value and percentage expected after it; rows build on the ones before
// them.
struct ProgressStep {
    float amount;
    float value;
    float percentage;
};

TEST(ProgressTest, AdvancesStayWithinZeroAndTheTotal)
{
    FbxProgressTracker tracker;
    tracker.SetTotal(8.0f);
    tracker.Start("begin");
    // NaN compares false with everything, so a plain clamp could let it through and spoil the sum
    // for good. The row after it adds 0.5 and expects 0.5 to show that the value is still usable.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ProgressStep steps[] = {
            {2.0f, 2.0f, 25.0f},  {4.0f, 6.0f, 75.0f}, {5.0f, 8.0f, 100.0f}, {1.0f, 8.0f, 100.0f},
            {-20.0f, 0.0f, 0.0f}, {nan, 0.0f, 0.0f},   {0.5f, 0.5f, 6.25f},
    };
    // With a total of 8 the value goes 2, 6, then 11 cut to 8, stays at 8, and falls from 8 - 20
    // to 0. The final 0.5 gives 0.5 / 8, or 6.25 percent.
    for (const ProgressStep& step : steps) {
        SCOPED_TRACE(step.amount);
        tracker.Advance(step.amount, "object");
        EXPECT_FLOAT_EQ(tracker.GetValue(), step.value);
        EXPECT_FLOAT_EQ(tracker.GetPercentage(), step.percentage);
    }
    FbxText status;
    tracker.GetPercentage(&status);
    EXPECT_STREQ(status.GetChars(), "object");

    // A smaller total pulls the value down; a negative one counts as 0.
    tracker.Advance(7.0f, nullptr);
    // The value stands at 0.5 + 7 = 7.5 here and is cut to the new total.
    tracker.SetTotal(4.0f);
    EXPECT_FLOAT_EQ(tracker.GetValue(), 4.0f);
    tracker.SetTotal(-3.0f);
    EXPECT_FLOAT_EQ(tracker.GetTotal(), 0.0f);
    EXPECT_FLOAT_EQ(tracker.GetValue(), 0.0f);
    // A total of 0 gives 0 percent and no division by zero. The status is empty because the last
    // advance passed null.
    EXPECT_FLOAT_EQ(tracker.GetPercentage(&status), 0.0f);
    EXPECT_STREQ(status.GetChars(), "");
    tracker.Advance(1.0f);
    EXPECT_FLOAT_EQ(tracker.GetValue(), 0.0f);

    // Finishing reaches 100 even with nothing to count.
    tracker.Finish("done");
    EXPECT_FLOAT_EQ(tracker.GetPercentage(&status), 100.0f);
    EXPECT_STREQ(status.GetChars(), "done");
    // Starting again drops the 100 percent that Finish set, though the total is still 0.
    tracker.Start();
    EXPECT_FLOAT_EQ(tracker.GetPercentage(), 0.0f);
}

// One call as the callback saw it; the status is copied so that it can be read after the callback
// has returned.
struct ProgressCall {
    void* user;
    float percentage;
    std::string status;
};

struct ProgressListener {
    std::vector<ProgressCall> calls;
    size_t stopAfter = 1000; // answers false on this call and later ones
};

// The call is recorded before the answer is worked out: with stopAfter 3 the third call makes the
// size 3, 3 < 3 is false, and that call cancels.
bool ProgressRecord(void* userValue, float percentage, const char* status)
{
    auto* listener = static_cast<ProgressListener*>(userValue);
    listener->calls.push_back({userValue, percentage, status ? status : "(null)"});
    return listener->calls.size() < listener->stopAfter;
}

TEST(ProgressTest, CallbackHearsEveryStepUntilItCancels)
{
    FbxProgressTracker tracker;
    ProgressListener listener;
    listener.stopAfter = 3;
    tracker.SetTotal(4.0f);
    tracker.SetCallback(ProgressRecord, &listener);
    // Start calls the callback itself, at 0 percent, so it is the first of the three calls.
    tracker.Start("start");
    tracker.Advance(1.0f, "Model::Cube");
    EXPECT_FALSE(tracker.IsCancelled());
    // The step that is refused still counts: the value stays at 2 of 4, or 50 percent, and only
    // later advances are ignored.
    tracker.Advance(1.0f, "Model::Cone");
    EXPECT_TRUE(tracker.IsCancelled());
    ASSERT_EQ(listener.calls.size(), 3u);
    EXPECT_EQ(listener.calls[0].user, &listener);
    EXPECT_FLOAT_EQ(listener.calls[0].percentage, 0.0f);
    EXPECT_EQ(listener.calls[0].status, "start");
    EXPECT_FLOAT_EQ(listener.calls[1].percentage, 25.0f);
    EXPECT_EQ(listener.calls[1].status, "Model::Cube");
    EXPECT_FLOAT_EQ(listener.calls[2].percentage, 50.0f);
    EXPECT_EQ(listener.calls[2].status, "Model::Cone");

    // Cancelled: advances change nothing and call nobody.
    tracker.Advance(1.0f, "Model::Sphere");
    EXPECT_EQ(listener.calls.size(), 3u);
    FbxText status;
    EXPECT_FLOAT_EQ(tracker.GetPercentage(&status), 50.0f);
    EXPECT_STREQ(status.GetChars(), "Model::Cone");

    // A new start clears the cancel state; without a callback nothing is called.
    listener.stopAfter = 1000;
    // Makes the fourth recorded call. The listener's limit has to be raised first, or it would
    // cancel again at once.
    tracker.Start("again");
    EXPECT_FALSE(tracker.IsCancelled());
    EXPECT_EQ(listener.calls.size(), 4u);
    tracker.SetCallback(nullptr);
    tracker.Advance(4.0f, "last");
    tracker.Finish("end");
    EXPECT_EQ(listener.calls.size(), 4u);
    EXPECT_FLOAT_EQ(tracker.GetPercentage(), 100.0f);
}

// Four threads of 5000 steps make 20000, far below the total, so clamping cannot hide a lost
// update. Floats hold whole numbers of this size exactly, so the order of the additions does not
// matter.
TEST(ProgressTest, ThreadsAdvanceTogether)
{
    FbxProgressTracker tracker;
    tracker.SetTotal(100000.0f);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&tracker] {
            for (int i = 0; i < 5000; ++i) tracker.Advance(1.0f, "step");
        });
    }
    // The value is read only after the joins, when no thread can still be advancing.
    for (std::thread& thread : threads) thread.join();
    EXPECT_FLOAT_EQ(tracker.GetValue(), 20000.0f);
}

} // namespace
