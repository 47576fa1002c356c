// The two range helpers of a model's load (the FBX library's and the object
// build's) run a fixed number of ranges at once: four at most, and never
// more than the processors the process may use (its affinity, as taskset
// sets it), so that what the ranges hold beside each other is bounded by the
// processors the load was given. On one processor the one range runs on the
// calling thread.

#include "platform/os/NativeThread.h"
#include "resource/ObjectLoadHelpers.h"
#include "sdk/fbx/core/FbxRanges.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

using namespace Tessarine;

namespace {

struct RangesSeen {
    std::atomic<int> inFlight{0};
    std::atomic<int> most{0};
    std::atomic<int64_t> items{0};
    std::mutex mutex;
    std::set<std::thread::id> threads;

    // One range's work: held a few milliseconds, so that ranges that may
    // run at once do.
    void Range(int64_t first, int64_t last)
    {
        const int now = ++inFlight;
        int before = most.load();
        while (now > before && !most.compare_exchange_weak(before, now)) {
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        items += last - first;
        --inFlight;
    }
};

// A helper run over [0, count) in ranges of at least one item: the parts it
// answers.
using RangeHelper = std::function<size_t(int64_t count, RangesSeen& seen)>;

const std::pair<const char*, RangeHelper> kRangeHelpers[] = {
    {"FbxForEachRange",
     [](int64_t count, RangesSeen& seen) {
         return size_t(fbx::FbxForEachRange(count, 1, [&](int32_t, int64_t first, int64_t last) {
             seen.Range(first, last);
         }));
     }},
    {"ObjectLoadHelpers::ForEachRangePart",
     [](int64_t count, RangesSeen& seen) {
         TessarineResource::ObjectLoadHelpers::ForEachRangePart(size_t(count), 1, [&](size_t, size_t first,
                                                                                      size_t last) {
             seen.Range(int64_t(first), int64_t(last));
         });
         return TessarineResource::ObjectLoadHelpers::RangeParts(size_t(count), 1);
     }},
};

} // namespace

TEST(RangesInFlight, NoMoreRangesThanFourOrTheProcessorsRunAtOnce)
{
    const int expected = int(std::min<uint32_t>(4, Platform::ProcessProcessors()));
    for (const auto& [name, helper] : kRangeHelpers) {
        SCOPED_TRACE(name);
        RangesSeen seen;
        const size_t parts = helper(int64_t(1) << 20, seen);
        EXPECT_EQ(parts, size_t(expected));
        EXPECT_EQ(seen.items.load(), int64_t(1) << 20) << "every item in one range";
        EXPECT_LE(seen.most.load(), expected);
        EXPECT_EQ(seen.threads.size(), size_t(expected));
    }
}

namespace {

// In a process held to its first allowed processor: whether both helpers
// run one range, on the calling thread.
bool OneRangeOnOneProcessor()
{
    cpu_set_t allowed, one;
    CPU_ZERO(&allowed);
    CPU_ZERO(&one);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return false;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &one);
            break;
        }
    if (sched_setaffinity(0, sizeof(one), &one) != 0 || Platform::ProcessProcessors() != 1) return false;
    bool alone = true;
    for (const auto& [name, helper] : kRangeHelpers) {
        RangesSeen seen;
        alone = alone && helper(int64_t(1) << 20, seen) == 1 && seen.items == int64_t(1) << 20 &&
                seen.threads.size() == 1 && *seen.threads.begin() == std::this_thread::get_id();
    }
    return alone;
}

} // namespace

TEST(RangesInFlight, OneProcessorRunsOneRangeOnTheCallingThread)
{
    // A process of its own (the processors are read once a process).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(OneRangeOnOneProcessor() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}
