/*
 * Implements locks, a semaphore, an event, a stack of free blocks, timing and 32-bit atomics over
 * the standard library and the platform layer. The system objects live in cells made by NewCell,
 * and FbxSyncHandle keeps a typed deleter beside its untyped pointer. FbxLockedStack guards its
 * links with FbxSpinLock, which yields through FbxSleep(0) while it waits. The atomics act on
 * plain integers through Ref, and the bitwise ones share the retry loop in FetchUpdate.
 */
#include "sdk/fbx/core/FbxSync.h"

#include "platform/os/CriticalSection.h"
#include "platform/os/Event.h"
#include "sdk/fbx/core/FbxMemory.h"

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <new>
#include <thread>

namespace Tessarine::fbx {

namespace {

// Constructs a T in a cell of the FBX heap.
template <typename T, typename... Args>
T* NewCell(Args&&... args)
{
    return ::new (MemAllocate(sizeof(T))) T(std::forward<Args>(args)...);
}

// The void* signature fits mDestroyCell; T must be the exact type the cell was made with, since
// nothing checks it.
template <typename T>
void DeleteCell(void* cell)
{
    static_cast<T*>(cell)->~T();
    MemRelease(cell);
}

struct SemaphoreCell {
    std::mutex mutex;
    std::condition_variable raised;
    int32_t count = 0;
};

std::atomic_ref<int32_t> Ref(int32_t* value) { return std::atomic_ref<int32_t>(*value); }

// Bitwise updates as compare-exchange loops; answers the old value.
template <typename Op>
int32_t FetchUpdate(int32_t* value, Op op)
{
    std::atomic_ref<int32_t> ref(*value);
    int32_t old = ref.load();
    // A failed exchange reloads old with the current value and op runs again, so op may run
    // several times and must have no side effects.
    while (!ref.compare_exchange_weak(old, op(old))) {}
    return old;
}

// For old 6 and mask 3, 6 & 3 is 2 and the result is its complement, -3.
int32_t Nand(int32_t old, int32_t mask) { return ~(old & mask); }

} // namespace

// ---------------------------------------------------------------------------
// FbxCriticalSection

FbxCriticalSection::FbxCriticalSection(bool enterNow) : mSection(NewCell<Platform::CriticalSection>())
{
    if (enterNow) mSection->Enter();
}

FbxCriticalSection::~FbxCriticalSection() { DeleteCell<Platform::CriticalSection>(mSection); }

void FbxCriticalSection::Lock() { mSection->Enter(); }

void FbxCriticalSection::Unlock() { mSection->Leave(); }

bool FbxCriticalSection::LockSpin(int /*unused*/)
{
    while (!mSection->TryEnter()) {}
    return true;
}

// ---------------------------------------------------------------------------
// Semaphore and event

FbxSyncHandle::~FbxSyncHandle()
{
    if (mCell && mDestroyCell) mDestroyCell(mCell);
}

FbxSemaphore::FbxSemaphore()
{
    mCell = NewCell<SemaphoreCell>();
    mDestroyCell = DeleteCell<SemaphoreCell>;
}

bool FbxSemaphore::Wait(int32_t count)
{
    auto* cell = static_cast<SemaphoreCell*>(mCell);
    for (int32_t i = 0; i < count; ++i) {
        // The mutex is taken afresh for each unit, so other waiters can take units in between;
        // units already taken are kept while waiting for the rest.
        std::unique_lock<std::mutex> lock(cell->mutex);
        cell->raised.wait(lock, [cell] { return cell->count > 0; });
        --cell->count;
    }
    return true;
}

bool FbxSemaphore::Signal(int32_t count)
{
    if (count < 0) return false;
    if (count == 0) return true;
    auto* cell = static_cast<SemaphoreCell*>(mCell);
    {
        std::lock_guard<std::mutex> lock(cell->mutex);
        // Subtracting on the limit side avoids overflow: with 0x7FFFFFFE units stored and count 2,
        // the limit is 0x7FFFFFFD and the call is refused.
        if (cell->count > kMaximumCount - count) return false;
        cell->count += count;
    }
    // One call may add units for several waiters, so all are woken; those that find the count back
    // at 0 wait again.
    cell->raised.notify_all();
    return true;
}

FbxSyncEvent::FbxSyncEvent()
{
    mCell = NewCell<Platform::Event>(true);
    mDestroyCell = DeleteCell<Platform::Event>;
}

bool FbxSyncEvent::Set()
{
    static_cast<Platform::Event*>(mCell)->Set();
    return true;
}

bool FbxSyncEvent::Reset()
{
    static_cast<Platform::Event*>(mCell)->Reset();
    return true;
}

// A zero timeout makes this a poll, and as the event is manual-reset the signal stays in place.
bool FbxSyncEvent::IsSignaled() { return static_cast<Platform::Event*>(mCell)->Wait(0); }

bool FbxSyncEvent::Wait() { return static_cast<Platform::Event*>(mCell)->Wait(Platform::Event::kInfinite); }

// ---------------------------------------------------------------------------
// Spin lock and locked stack

void FbxSpinLock::Acquire()
{
    while (mWord.exchange(1) != 0) FbxSleep(0);
}

// The store publishes what was written under the lock to the next thread whose exchange sees 0. No
// owner is recorded, so a thread that acquires twice waits on itself forever.
void FbxSpinLock::Release() { mWord.store(0); }

// The link overwrites the block's first word. After pushing A then B, the head is B, B's first
// word points to A, and Pop gives B.
void FbxLockedStack::Push(void* block)
{
    if (!block) return;
    mLock.Acquire();
    *static_cast<void**>(block) = mHead;
    // Stored atomically: Pop reads the head once without the lock.
    std::atomic_ref<void*>(mHead).store(block, std::memory_order_relaxed);
    mLock.Release();
}

void* FbxLockedStack::Pop()
{
    // Unlocked fast path only; the head is read again under the lock.
    if (!std::atomic_ref<void*>(mHead).load(std::memory_order_relaxed)) return nullptr;
    mLock.Acquire();
    void* block = mHead;
    // Another thread may have emptied the stack since the unlocked check, so block can be null.
    // Reading the link and moving the head under one lock keeps others from popping and reusing
    // the block in between.
    if (block) std::atomic_ref<void*>(mHead).store(*static_cast<void**>(block), std::memory_order_relaxed);
    mLock.Release();
    return block;
}

// ---------------------------------------------------------------------------
// Time

void FbxSleep(uint32_t milliseconds)
{
    if (milliseconds == 0) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

int64_t FbxGetHighResCounter()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // The cast comes first so the product is 64-bit; 2 s and 5 ns give 2000000005.
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Must match the nanosecond scale of FbxGetHighResCounter.
int64_t FbxGetHighResFrequency() { return 1000000000; }

// ---------------------------------------------------------------------------
// Atomics

void FbxAtomicIncrement(int32_t* value) { Ref(value).fetch_add(1); }
void FbxAtomicDecrement(int32_t* value) { Ref(value).fetch_sub(1); }

bool FbxAtomicAdd(int32_t* value, int32_t n)
{
    Ref(value).fetch_add(n);
    return true;
}

bool FbxAtomicSub(int32_t* value, int32_t n)
{
    Ref(value).fetch_sub(n);
    return true;
}

bool FbxAtomicAnd(int32_t* value, int32_t mask)
{
    FetchUpdate(value, [mask](int32_t old) { return old & mask; });
    return true;
}

bool FbxAtomicOr(int32_t* value, int32_t mask)
{
    FetchUpdate(value, [mask](int32_t old) { return old | mask; });
    return true;
}

bool FbxAtomicXor(int32_t* value, int32_t mask)
{
    FetchUpdate(value, [mask](int32_t old) { return old ^ mask; });
    return true;
}

bool FbxAtomicNand(int32_t* value, int32_t mask)
{
    FetchUpdate(value, [mask](int32_t old) { return Nand(old, mask); });
    return true;
}

bool FbxAtomicCompareExchange(int32_t* value, int32_t expected, int32_t desired)
{
    // The strong form never fails spuriously, so false means the value differed. The value found
    // goes only into the local copy of expected.
    return Ref(value).compare_exchange_strong(expected, desired);
}

int32_t FbxAtomicTestAndSet(int32_t* value) { return Ref(value).exchange(1); }
int32_t FbxAtomicExchange(int32_t* value, int32_t newValue) { return Ref(value).exchange(newValue); }
int32_t FbxAtomicFetchIncrement(int32_t* value) { return Ref(value).fetch_add(1); }
int32_t FbxAtomicFetchDecrement(int32_t* value) { return Ref(value).fetch_sub(1); }
int32_t FbxAtomicFetchAdd(int32_t* value, int32_t n) { return Ref(value).fetch_add(n); }
int32_t FbxAtomicFetchSub(int32_t* value, int32_t n) { return Ref(value).fetch_sub(n); }

int32_t FbxAtomicFetchOr(int32_t* value, int32_t mask)
{
    return FetchUpdate(value, [mask](int32_t old) { return old | mask; });
}

int32_t FbxAtomicFetchAnd(int32_t* value, int32_t mask)
{
    return FetchUpdate(value, [mask](int32_t old) { return old & mask; });
}

int32_t FbxAtomicFetchXor(int32_t* value, int32_t mask)
{
    return FetchUpdate(value, [mask](int32_t old) { return old ^ mask; });
}

int32_t FbxAtomicFetchNand(int32_t* value, int32_t mask)
{
    return FetchUpdate(value, [mask](int32_t old) { return Nand(old, mask); });
}

// Wrapping arithmetic without signed overflow.
static int32_t WrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

// The new value is worked out from the fetched old one; a second read could see another thread's
// change.
int32_t FbxAtomicIncrementFetch(int32_t* value) { return WrapAdd(Ref(value).fetch_add(1), 1); }
int32_t FbxAtomicDecrementFetch(int32_t* value) { return WrapAdd(Ref(value).fetch_sub(1), -1); }
int32_t FbxAtomicAddFetch(int32_t* value, int32_t n) { return WrapAdd(Ref(value).fetch_add(n), n); }

int32_t FbxAtomicSubFetch(int32_t* value, int32_t n)
{
    // Subtracts as unsigned instead of passing -n to WrapAdd, because negating the lowest int32_t
    // overflows.
    return int32_t(uint32_t(Ref(value).fetch_sub(n)) - uint32_t(n));
}

int32_t FbxAtomicOrFetch(int32_t* value, int32_t mask) { return FbxAtomicFetchOr(value, mask) | mask; }
int32_t FbxAtomicAndFetch(int32_t* value, int32_t mask) { return FbxAtomicFetchAnd(value, mask) & mask; }
int32_t FbxAtomicXorFetch(int32_t* value, int32_t mask) { return FbxAtomicFetchXor(value, mask) ^ mask; }
int32_t FbxAtomicNandFetch(int32_t* value, int32_t mask) { return Nand(FbxAtomicFetchNand(value, mask), mask); }

} // namespace Tessarine::fbx
