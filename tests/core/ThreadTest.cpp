// Worker-thread base and the signalling event.
#include "core/system/SyncEvent.h"
#include "core/system/Thread.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Tessarine::Core;

namespace {

// A worker in the engine's usual shape: turns until asked to stop, waiting
// on the stop event between turns, counting under the lock.
class CountingThread : public Thread {
public:
    explicit CountingThread(uint32_t waitMs) : m_waitMs(waitMs) {}
    void Run() override
    {
        ++m_runs;
        while (!IsStopRequested()) {
            Lock();
            ++m_turns;
            Unlock();
            WaitForStopEvent(m_waitMs);
        }
    }
    std::atomic<int> m_runs{0};
    int m_turns = 0;
    uint32_t m_waitMs;
};

// Holds the lock from the worker until released, to observe Lock's effect.
class LockHoldingThread : public Thread {
public:
    void Run() override
    {
        Lock();
        m_holding = true;
        while (!IsStopRequested()) WaitForStopEvent(kInfinite);
        Unlock();
    }
    std::atomic<bool> m_holding{false};
};

} // namespace

TEST(ThreadTest, StartsOnceStopsAndJoins)
{
    CountingThread thread(Thread::kInfinite);
    EXPECT_TRUE(thread.WaitForExit(0)); // never started
    EXPECT_TRUE(thread.Join());         // returns at once
    EXPECT_FALSE(thread.IsStarted());

    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.Start()); // no second thread
    EXPECT_FALSE(thread.WaitForExit(20));
    // A stop requested before the worker's first turn would rightly end it
    // with none: wait (under the lock, as the worker counts) for that turn.
    auto turns = [&] {
        thread.Lock();
        const int count = thread.m_turns;
        thread.Unlock();
        return count;
    };
    for (int i = 0; i < 5000 && turns() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The infinite wait on the stop event ends at once on RequestStop.
    EXPECT_TRUE(thread.RequestStop());
    EXPECT_TRUE(thread.IsStopRequested());
    EXPECT_TRUE(thread.Join());
    EXPECT_TRUE(thread.WaitForExit(0));
    EXPECT_EQ(thread.m_runs.load(), 1);
    EXPECT_GE(thread.m_turns, 1);

    // Never restarted: the flag stays set and Start makes no new thread.
    EXPECT_TRUE(thread.Start());
    EXPECT_TRUE(thread.WaitForExit(0));
    EXPECT_EQ(thread.m_runs.load(), 1);
}

TEST(ThreadTest, StopRequestedBeforeStartEndsTheFirstTurn)
{
    CountingThread thread(5);
    thread.RequestStop();
    ASSERT_TRUE(thread.Start());
    thread.Join();
    EXPECT_EQ(thread.m_runs.load(), 1);
    EXPECT_EQ(thread.m_turns, 0);
}

TEST(ThreadTest, LockIsTakenOnlyOnceStarted)
{
    LockHoldingThread holder;
    // Before Start, Lock and Unlock do nothing: an unmatched Unlock is harmless
    // and a Lock does not keep the worker out later.
    EXPECT_TRUE(holder.Unlock());
    EXPECT_TRUE(holder.Lock());
    ASSERT_TRUE(holder.Start());
    for (int i = 0; i < 5000 && !holder.m_holding; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(holder.m_holding);

    // Once started, Lock from the owner waits for the worker to let go.
    std::atomic<bool> ownerGotLock{false};
    std::thread owner([&] {
        holder.Lock();
        ownerGotLock = true;
        holder.Unlock();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(ownerGotLock.load());
    holder.RequestStop();
    owner.join();
    EXPECT_TRUE(ownerGotLock.load());
    holder.Join();
}

TEST(ThreadTest, DestroyingARunningThreadStopsAndJoinsIt)
{
    TessTest::LogCapture log(true);
    auto* thread = new CountingThread(Thread::kInfinite);
    ASSERT_TRUE(thread->Start());
    for (int i = 0; i < 5000 && thread->m_runs == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    delete thread; // must not leave the body running on freed memory
    ASSERT_EQ(log.Count(2), 1u);
    EXPECT_EQ(log.Records()[0].file, "System\\Thread");
}

TEST(SyncEventTest, AutoAndManualReset)
{
    SyncEvent autoEvent(false);
    EXPECT_FALSE(autoEvent.Wait(false)); // a poll of a non-signalled event
    autoEvent.Set();
    EXPECT_TRUE(autoEvent.Wait(false));
    EXPECT_FALSE(autoEvent.Wait(false));

    SyncEvent manualEvent(true);
    manualEvent.Set();
    EXPECT_TRUE(manualEvent.Wait(false));
    EXPECT_TRUE(manualEvent.Wait(true));
    manualEvent.Reset();
    EXPECT_FALSE(manualEvent.Wait(false));
}

TEST(SyncEventTest, InfiniteWaitEndsOnSetFromAnotherThread)
{
    SyncEvent event(false);
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        event.Set();
    });
    EXPECT_TRUE(event.Wait(true));
    setter.join();
}

TEST(SyncEventTest, ClosedEventNeverSignals)
{
    SyncEvent event(true);
    EXPECT_NE(event.Close(), 0);
    EXPECT_EQ(event.Close(), 0);
    event.Set();
    EXPECT_FALSE(event.Wait(true)); // fails at once instead of blocking
    event.Reset();
}
