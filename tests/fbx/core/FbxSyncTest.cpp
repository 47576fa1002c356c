/*
 * Exercises the atomic operations, locks, semaphore, event, clock and thread class, partly with
 * real contention between std::thread workers. Atomics are checked by a table of single calls and
 * then by totals that come out wrong if an update is lost. The blocking tests start a thread,
 * pause briefly, check that it has not got through, then release it and join. The thread tests
 * share one job structure, whose events let the test decide when a routine may finish. A job is
 * declared before the thread that uses it, so it outlives that thread.
 */
#include "sdk/fbx/core/FbxSync.h"
#include "sdk/fbx/core/FbxThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace Tessarine::fbx {
namespace {

using SyncClock = std::chrono::steady_clock;

// Gives another thread time to get stuck where it should (a short wait that
// a wrong implementation would run through).
void SyncSettle() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

// Each row runs one operation on a fresh value and checks both what it returns and what it leaves
// behind. "Fetch" in front returns the old value, "Fetch" at the end the new one: from 5,
// FetchIncrement returns 5 and IncrementFetch 6, and both leave 6.
TEST(FbxSyncAtomics, TableOfResults)
{
    struct SyncAtomicRow {
        const char* name;
        int32_t start;
        // A plain function pointer, which the lambdas in the table convert to because they capture
        // nothing.
        int32_t (*op)(int32_t*);
        int32_t result;
        int32_t after;
    };
    // Nand stores the complement of the AND: 1100 & 1010 is 1000, so ~1000 is stored. Adding 1 to
    // INT32_MAX must wrap to INT32_MIN. A compare-exchange that misses returns 0 and leaves the
    // value at 3.
    const SyncAtomicRow rows[] = {
            {"FetchNand", 0b1100, [](int32_t* p) { return FbxAtomicFetchNand(p, 0b1010); }, 0b1100, ~0b1000},
            {"NandFetch", 0b1100, [](int32_t* p) { return FbxAtomicNandFetch(p, 0b1010); }, ~0b1000, ~0b1000},
            {"FetchOr", 0b1100, [](int32_t* p) { return FbxAtomicFetchOr(p, 0b0011); }, 0b1100, 0b1111},
            {"AndFetch", 0b1100, [](int32_t* p) { return FbxAtomicAndFetch(p, 0b0110); }, 0b0100, 0b0100},
            {"XorFetch", 0b1100, [](int32_t* p) { return FbxAtomicXorFetch(p, 0b0110); }, 0b1010, 0b1010},
            {"FetchXor", 0b1100, [](int32_t* p) { return FbxAtomicFetchXor(p, 0b0110); }, 0b1100, 0b1010},
            {"FetchAnd", 0b1100, [](int32_t* p) { return FbxAtomicFetchAnd(p, 0b0110); }, 0b1100, 0b0100},
            {"OrFetch", 0b1100, [](int32_t* p) { return FbxAtomicOrFetch(p, 0b0001); }, 0b1101, 0b1101},
            {"TestAndSet", 7, [](int32_t* p) { return FbxAtomicTestAndSet(p); }, 7, 1},
            {"Exchange", 7, [](int32_t* p) { return FbxAtomicExchange(p, -3); }, 7, -3},
            {"FetchIncrement", 5, [](int32_t* p) { return FbxAtomicFetchIncrement(p); }, 5, 6},
            {"FetchDecrement", 5, [](int32_t* p) { return FbxAtomicFetchDecrement(p); }, 5, 4},
            {"IncrementFetch", 5, [](int32_t* p) { return FbxAtomicIncrementFetch(p); }, 6, 6},
            {"DecrementFetch", 5, [](int32_t* p) { return FbxAtomicDecrementFetch(p); }, 4, 4},
            {"FetchAdd", 5, [](int32_t* p) { return FbxAtomicFetchAdd(p, 10); }, 5, 15},
            {"FetchSub", 5, [](int32_t* p) { return FbxAtomicFetchSub(p, 10); }, 5, -5},
            {"AddFetch wraps", INT32_MAX, [](int32_t* p) { return FbxAtomicAddFetch(p, 1); }, INT32_MIN, INT32_MIN},
            {"SubFetch wraps", INT32_MIN, [](int32_t* p) { return FbxAtomicSubFetch(p, 1); }, INT32_MAX, INT32_MAX},
            {"CompareExchange hit", 3, [](int32_t* p) { return int32_t(FbxAtomicCompareExchange(p, 3, 9)); }, 1, 9},
            {"CompareExchange miss", 3, [](int32_t* p) { return int32_t(FbxAtomicCompareExchange(p, 4, 9)); }, 0, 3},
            {"Nand", 0b1100, [](int32_t* p) { return int32_t(FbxAtomicNand(p, 0b1010)); }, 1, ~0b1000},
            {"Sub", 1, [](int32_t* p) { return int32_t(FbxAtomicSub(p, 3)); }, 1, -2},
    };
    for (const SyncAtomicRow& row : rows) {
        int32_t value = row.start;
        EXPECT_EQ(row.op(&value), row.result) << row.name;
        EXPECT_EQ(value, row.after) << row.name;
    }
}

TEST(FbxSyncAtomics, CountersFromSeveralThreadsLoseNothing)
{
    // Plain integers, touched only by the atomic calls while the workers run; the joins make the
    // ordinary reads at the end valid.
    int32_t counter = 0;
    int32_t bits = 0;
    auto work = [&](int bit) {
        // Each round adds 1 + 2 - 1 = 2, so three workers reach 3 * 20000 * 2 = 120000.
        for (int i = 0; i < 20000; ++i) {
            FbxAtomicIncrement(&counter);
            FbxAtomicAdd(&counter, 2);
            FbxAtomicDecrement(&counter);
        }
        // Each worker sets its own bit, so a lost OR would leave a gap in 0b111.
        FbxAtomicOr(&bits, 1 << bit);
    };
    std::thread a(work, 0), b(work, 1), c(work, 2);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(counter, 3 * 20000 * 2);
    EXPECT_EQ(bits, 0b111);
}

TEST(FbxSyncLocks, CriticalSectionIsReentrantAndExcludesOthers)
{
    // The constructor argument takes the first hold and Lock() the second, so two Unlock() calls
    // are needed before the other thread can enter.
    FbxCriticalSection section(true); // held by this thread from the start
    section.Lock();                   // again, by the same thread
    std::atomic<bool> entered{false};
    std::thread other([&] {
        section.Lock();
        entered = true;
        section.Unlock();
    });
    // The pause can only make the check stricter: a slow machine cannot turn it into a false
    // failure.
    SyncSettle();
    EXPECT_FALSE(entered);
    section.Unlock();
    SyncSettle();
    EXPECT_FALSE(entered); // still held once
    section.Unlock();
    other.join();
    EXPECT_TRUE(entered);
    // A free section is taken even with a spin count of 0. Success means it is held, hence the
    // Unlock() after it.
    EXPECT_TRUE(section.LockSpin(0));
    section.Unlock();
}

TEST(FbxSyncLocks, SpinLockAndLockedStackUnderContention)
{
    FbxSpinLock lock;
    // Deliberately not atomic: only the lock keeps two increments from overlapping, and one lost
    // update would leave less than 40000.
    int64_t plain = 0;
    auto add = [&] {
        for (int i = 0; i < 20000; ++i) {
            lock.Acquire();
            ++plain;
            lock.Release();
        }
    };
    std::thread a(add), b(add);
    a.join();
    b.join();
    EXPECT_EQ(plain, 40000);

    FbxLockedStack stack;
    EXPECT_EQ(stack.Pop(), nullptr);
    void* blocks[2][64];
    stack.Push(&blocks[0]);
    stack.Push(&blocks[1]);
    EXPECT_EQ(stack.Pop(), &blocks[1]); // last in, first out
    EXPECT_EQ(stack.Pop(), &blocks[0]);
    EXPECT_EQ(stack.Pop(), nullptr);

    // Blocks moved between threads: every block comes back exactly once.
    void* many[200][2];
    for (auto& block : many) stack.Push(block);
    std::atomic<int> popped{0};
    // A worker holds at most one block at a time and pushes it back at once, so the 200 blocks are
    // all on the stack again when both have ended.
    auto churn = [&] {
        for (int i = 0; i < 5000; ++i) {
            if (void* block = stack.Pop()) stack.Push(block);
        }
    };
    std::thread c(churn), d(churn);
    c.join();
    d.join();
    while (stack.Pop()) ++popped;
    EXPECT_EQ(popped, 200);
}

TEST(FbxSyncHandles, SemaphoreCountsUnits)
{
    FbxSemaphore semaphore;
    // Asking for no units succeeds even though the semaphore starts without any.
    EXPECT_TRUE(semaphore.Wait(0));
    EXPECT_TRUE(semaphore.Signal(1));
    std::atomic<bool> done{false};
    // Wants two units in one call, so it stays blocked after the first Signal(1) and ends after
    // the second.
    std::thread waiter([&] {
        EXPECT_TRUE(semaphore.Wait(2));
        done = true;
    });
    SyncSettle();
    EXPECT_FALSE(done); // one unit of two
    EXPECT_TRUE(semaphore.Signal(1));
    waiter.join();
    EXPECT_TRUE(done);
    EXPECT_FALSE(semaphore.Signal(-1));
    // The waiter has used up both units, so the count is 0 again and the full maximum just fits;
    // one more is refused.
    EXPECT_TRUE(semaphore.Signal(FbxSemaphore::kMaximumCount));
    EXPECT_FALSE(semaphore.Signal(1)); // past the maximum
    EXPECT_TRUE(semaphore.Wait(3));
}

TEST(FbxSyncHandles, ManualResetEvent)
{
    FbxSyncEvent event;
    EXPECT_FALSE(event.IsSignaled());
    std::atomic<int> woken{0};
    // Counts only waits that report success. One Set() has to release both threads.
    std::thread a([&] { woken += event.Wait() ? 1 : 0; });
    std::thread b([&] { woken += event.Wait() ? 1 : 0; });
    SyncSettle();
    EXPECT_EQ(woken, 0);
    EXPECT_TRUE(event.Set());
    a.join();
    b.join();
    EXPECT_EQ(woken, 2);
    EXPECT_TRUE(event.Wait());
    EXPECT_TRUE(event.IsSignaled()); // waits do not reset it
    EXPECT_TRUE(event.Reset());
    EXPECT_FALSE(event.IsSignaled());
}

TEST(FbxSyncTime, CounterAndSleep)
{
    EXPECT_EQ(FbxGetHighResFrequency(), 1000000000);
    const int64_t before = FbxGetHighResCounter();
    FbxSleep(20);
    // With 1000000000 counts per second, 20 ms is 20 * 1000000 counts; sleeping longer is fine,
    // shorter is not.
    const int64_t elapsed = FbxGetHighResCounter() - before;
    EXPECT_GE(elapsed, 20 * 1000000);
    FbxSleep(0);
}

// ---------------------------------------------------------------------------
// FbxThread

struct SyncThreadJob {
    // Set by the routine once it holds the lock; release is the test's permission to finish.
    FbxSyncEvent started;
    FbxSyncEvent release;
    // Atomic, because the test reads it while a thread may still be running.
    std::atomic<int> runs{0};
    FbxCriticalSection lock;
};

// Takes the lock before setting started, so a test that has seen started knows the lock is held.
// It counts the run only after release, just before it lets go of the lock.
void SyncBlockingRoutine(void* argument)
{
    auto* job = static_cast<SyncThreadJob*>(argument);
    job->lock.Lock();
    job->started.Set();
    job->release.Wait();
    ++job->runs;
    job->lock.Unlock();
}

void SyncCountingRoutine(void* argument) { ++static_cast<SyncThreadJob*>(argument)->runs; }

TEST(FbxSyncThread, WorkerRunAndWaitedFor)
{
    SyncThreadJob job;
    // The last argument chooses the start: false runs the routine at once, true holds the thread
    // until Continue().
    FbxThread thread(SyncCountingRoutine, &job, false);
    EXPECT_TRUE(thread.WaitAndClose());
    EXPECT_EQ(job.runs, 1);
    EXPECT_EQ(thread.QueryRunning(), FbxThread::kNoThread);
    // After a close there is no thread left, so both waiting and terminating report failure.
    EXPECT_FALSE(thread.WaitAndClose()); // already closed
    EXPECT_FALSE(thread.Terminate());
}

TEST(FbxSyncThread, TerminateNeverKillsARunningRoutine)
{
    SyncThreadJob job;
    FbxThread thread(SyncBlockingRoutine, &job, false);
    // Without this wait, Terminate() could come before the routine has taken its lock.
    ASSERT_TRUE(job.started.Wait());
    EXPECT_EQ(thread.QueryRunning(), FbxThread::kRunning);
    EXPECT_FALSE(thread.Terminate()); // refused: the routine holds a lock
    EXPECT_EQ(thread.QueryRunning(), FbxThread::kRunning);
    job.release.Set();
    EXPECT_TRUE(thread.WaitAndClose());
    EXPECT_EQ(job.runs, 1); // it ran to its end
    // and released what it held
    EXPECT_TRUE(job.lock.LockSpin());
    job.lock.Unlock();
}

TEST(FbxSyncThread, TerminateOfAnEndedThread)
{
    SyncThreadJob job;
    FbxThread thread(SyncCountingRoutine, &job, kFbxThreadPriorityHighest, false);
    // Polls instead of calling WaitAndClose(), because the thread must have ended and still be
    // open for the next checks. The deadline turns a hang into a failure.
    const auto deadline = SyncClock::now() + std::chrono::seconds(1);
    while (thread.QueryRunning() != FbxThread::kEnded && SyncClock::now() < deadline) FbxSleep(1);
    EXPECT_EQ(thread.QueryRunning(), FbxThread::kEnded);
    EXPECT_TRUE(thread.Terminate());
    EXPECT_EQ(thread.QueryRunning(), FbxThread::kNoThread);
}

TEST(FbxSyncThread, DestructorWaitsForTheRoutine)
{
    SyncThreadJob job;
    // Declared outside the block, so that it is still there to be joined after the thread's
    // destructor has waited.
    std::thread releaser;
    {
        FbxThread thread(SyncBlockingRoutine, &job, false);
        ASSERT_TRUE(job.started.Wait());
        // Releases the routine only after a pause, when the block is normally already being left;
        // runs can be 1 afterwards only if the destructor waited.
        releaser = std::thread([&] {
            SyncSettle();
            job.release.Set();
        });
    } // waits here
    EXPECT_EQ(job.runs, 1);
    releaser.join();
}

TEST(FbxSyncThread, SuspendedStartAndWhatIsNotAvailable)
{
    SyncThreadJob job;
    FbxThread thread(SyncCountingRoutine, &job, true);
    SyncSettle();
    EXPECT_EQ(job.runs, 0);
    // A held thread counts as running although its routine has not started.
    EXPECT_EQ(thread.QueryRunning(), FbxThread::kRunning);
    EXPECT_FALSE(thread.WaitAndClose()); // held: it would never end
    EXPECT_TRUE(thread.Continue());
    // Continue() works once: the thread is no longer held.
    EXPECT_FALSE(thread.Continue());
    EXPECT_TRUE(thread.WaitAndClose());
    EXPECT_EQ(job.runs, 1);

    FbxThread other(SyncCountingRoutine, &job, true);
    // Pausing and setting a priority are refused, for a valid priority value as well as for 8.
    EXPECT_FALSE(other.Pause());
    EXPECT_FALSE(other.WritePriority(kFbxThreadPriorityNormal));
    EXPECT_FALSE(other.WritePriority(FbxThreadPriority(8)));
    EXPECT_EQ(other.ReadPriority(), kFbxThreadPriorityNone);
    // Unlike a thread inside its routine, a held one can be terminated.
    EXPECT_TRUE(other.Terminate()); // ends without running the routine
    EXPECT_EQ(other.QueryRunning(), FbxThread::kNoThread);

    {
        // The destructor must not wait for a Continue() that never comes. The count stays 1 from
        // the first thread, so neither held routine ran.
        FbxThread never(SyncCountingRoutine, &job, true);
    } // destroyed while held
    EXPECT_EQ(job.runs, 1);
}

} // namespace
} // namespace Tessarine::fbx
