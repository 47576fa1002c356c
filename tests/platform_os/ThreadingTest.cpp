// Threads, events and recursive locks of the platform layer.
#include "platform/os/CriticalSection.h"
#include "platform/os/Event.h"
#include "platform/os/NativeThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <pthread.h>
#include <thread>

using namespace Tessarine::Platform;

namespace {

// Asks the running thread for its own attributes, so the figure is the stack the thread really got
// and not the one requested. It has to be called inside the thread under test. A failed query
// leaves 0, which fails the minimum check below instead of passing unnoticed.
size_t CurrentStackSize()
{
    pthread_attr_t attr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
    }
    return size;
}

} // namespace

TEST(NativeThreadTest, SmallStackRequestsGetAtLeastOneMebibyte)
{
    // 32 KiB and 0 test the floor; 4 MiB tests that a larger request is not cut down to it.
    for (size_t asked : {size_t(0x8000), size_t(0), size_t(4) << 20}) {
        NativeThread thread;
        std::atomic<size_t> seen{0};
        ASSERT_TRUE(thread.Start([&] { seen = CurrentStackSize(); }, asked));
        thread.Join();
        EXPECT_GE(seen.load(), NativeThread::kMinimumStackSize) << "asked " << asked;
        EXPECT_GE(seen.load(), asked);
    }
}

TEST(NativeThreadTest, RunsOnceWaitsAndJoins)
{
    NativeThread thread;
    EXPECT_TRUE(thread.WaitForExit(0)); // nothing started
    thread.Join();                      // returns at once

    Event release(true);
    std::atomic<int> runs{0};
    // The body blocks on the event, so the thread is certainly still running during the checks
    // that follow. Without that, the refused second start and the unfinished waits would depend on
    // timing.
    ASSERT_TRUE(thread.Start([&] {
        ++runs;
        release.Wait(Event::kInfinite);
    }));
    EXPECT_FALSE(thread.Start([&] { ++runs; })); // one thread per object
    EXPECT_TRUE(thread.IsStarted());
    EXPECT_FALSE(thread.WaitForExit(0));
    EXPECT_FALSE(thread.WaitForExit(20));
    release.Set();
    EXPECT_TRUE(thread.WaitForExit(NativeThread::kInfinite));
    thread.Join();
    thread.Join();
    EXPECT_TRUE(thread.WaitForExit(0));
    // A second start that had slipped through would have made this 2.
    EXPECT_EQ(runs.load(), 1);
}

TEST(NativeThreadTest, ObjectMayDieBeforeItsBody)
{
    // The body holds its own shared references, so both events outlive the thread object. That
    // object is destroyed while the body still waits; a destructor that joined would hang here, as
    // the release is only set after the scope.
    auto release = std::make_shared<Event>(true);
    auto done = std::make_shared<Event>(true);
    {
        NativeThread thread;
        ASSERT_TRUE(thread.Start([release, done] {
            release->Wait(Event::kInfinite);
            done->Set();
        }));
    }
    release->Set();
    EXPECT_TRUE(done->Wait(5000));
}

TEST(EventTest, AutoResetLetsOneWaitThrough)
{
    Event event(false);
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0)); // consumed
    event.Set();
    event.Reset();
    EXPECT_FALSE(event.Wait(0));
}

TEST(EventTest, ManualResetStaysSignalledUntilReset)
{
    Event event(true);
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(0));
    event.Reset();
    EXPECT_FALSE(event.Wait(10));
}

TEST(EventTest, WakesAWaiterOnAnotherThread)
{
    Event event(false);
    std::atomic<bool> woke{false};
    NativeThread waiter;
    ASSERT_TRUE(waiter.Start([&] { woke = event.Wait(Event::kInfinite); }));
    // The pause makes it likely that the waiter is already blocked. The test passes in either
    // order, because an unconsumed signal stays set.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    event.Set();
    waiter.Join();
    EXPECT_TRUE(woke.load());
    EXPECT_FALSE(event.Wait(0)); // the waiter consumed the signal
}

TEST(CriticalSectionTest, OwnerReentersOthersWait)
{
    CriticalSection lock;
    lock.Enter();
    lock.Enter();
    std::atomic<int> other{-1};
    NativeThread probe;
    // The attempt must come from another thread, since the owner would simply re-enter. The
    // starting -1 tells a probe that never ran from one that was refused.
    ASSERT_TRUE(probe.Start([&] { other = lock.TryEnter() ? 1 : 0; }));
    probe.Join();
    EXPECT_EQ(other.load(), 0);
    // Two enters need two leaves before another thread can get in.
    lock.Leave();
    lock.Leave();
    NativeThread probe2;
    ASSERT_TRUE(probe2.Start([&] {
        other = lock.TryEnter() ? 1 : 0;
        if (other == 1) lock.Leave();
    }));
    probe2.Join();
    EXPECT_EQ(other.load(), 1);
}
