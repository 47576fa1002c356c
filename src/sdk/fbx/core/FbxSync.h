#pragma once
// The FBX library's synchronisation layer: a re-entrant critical section, a
// counting semaphore, a manual-reset event, a spin lock word, a spin-locked
// stack of free blocks, sleeping, the high-resolution counter and
// sequentially consistent 32-bit atomic operations.
//
// The lock, semaphore and event keep their system object in a cell on the
// FBX heap, owned from construction to destruction. Waits never time out;
// they answer false only when the wait itself fails.

#include <atomic>
#include <cstdint>

namespace Tessarine::Platform {
class CriticalSection;
class Event;
} // namespace Tessarine::Platform

namespace Tessarine::fbx {

class FbxCriticalSection {
public:
    // With enterNow the constructing thread holds the lock until it calls Unlock.
    explicit FbxCriticalSection(bool enterNow = false);
    virtual ~FbxCriticalSection();

    FbxCriticalSection(const FbxCriticalSection&) = delete;
    FbxCriticalSection& operator=(const FbxCriticalSection&) = delete;

    // The thread holding the lock may take it again; each Lock needs its Unlock.
    void Lock();
    void Unlock();
    // Busy-waits on a non-blocking attempt (no sleeping) until the lock is
    // taken; the argument is not used. Always true.
    bool LockSpin(int unused = 0);

private:
    Platform::CriticalSection* mSection;
};

// Common base of the semaphore and the event: the handle cell.
class FbxSyncHandle {
public:
    virtual ~FbxSyncHandle();

    FbxSyncHandle(const FbxSyncHandle&) = delete;
    FbxSyncHandle& operator=(const FbxSyncHandle&) = delete;

protected:
    FbxSyncHandle() = default;

    void* mCell = nullptr;
    void (*mDestroyCell)(void* cell) = nullptr;
};

class FbxSemaphore : public FbxSyncHandle {
public:
    static constexpr int32_t kMaximumCount = 0x7FFFFFFF;

    // Initial count 0.
    FbxSemaphore();

    // Takes count units one at a time, waiting without limit for each; true
    // when all were taken (at once for a count of 0 or less).
    bool Wait(int32_t count = 1);
    // Adds count units. False (nothing added) for a negative count or when
    // the count would pass kMaximumCount; a count of 0 adds nothing.
    bool Signal(int32_t count = 1);
};

// Manual reset: once Set it stays signalled, through any number of waits,
// until Reset.
class FbxSyncEvent : public FbxSyncHandle {
public:
    FbxSyncEvent(); // not signalled

    bool Set();
    bool Reset();
    // True when signalled now (no waiting).
    bool IsSignaled();
    // Waits without limit until the event is signalled.
    bool Wait();
};

// One word: 0 free, 1 held. Waiters yield the processor between attempts, so
// it suits only very short regions.
class FbxSpinLock {
public:
    FbxSpinLock() = default;
    FbxSpinLock(const FbxSpinLock&) = delete;
    FbxSpinLock& operator=(const FbxSpinLock&) = delete;

    void Acquire();
    void Release();

private:
    std::atomic<int32_t> mWord{0};
};

// A last-in first-out stack of free blocks; each block holds the link to the
// next one in its first pointer-sized word. Blocks must be at least that big
// and suitably aligned.
class FbxLockedStack {
public:
    FbxLockedStack() = default;
    FbxLockedStack(const FbxLockedStack&) = delete;
    FbxLockedStack& operator=(const FbxLockedStack&) = delete;

    void Push(void* block); // a null block is ignored
    // The most recently pushed block, or null when the stack is empty.
    void* Pop();

private:
    FbxSpinLock mLock;
    void* mHead = nullptr;
};

// Sleeps; 0 only yields the processor to other ready threads.
void FbxSleep(uint32_t milliseconds);
// A monotonic counter and its ticks per second.
int64_t FbxGetHighResCounter();
int64_t FbxGetHighResFrequency();

// Sequentially consistent atomic operations on a 32-bit integer (the
// integer must be naturally aligned). The bitwise "not and" stores the
// complement of (old & mask).
void FbxAtomicIncrement(int32_t* value);
void FbxAtomicDecrement(int32_t* value);
bool FbxAtomicAdd(int32_t* value, int32_t n);
bool FbxAtomicSub(int32_t* value, int32_t n);
bool FbxAtomicAnd(int32_t* value, int32_t mask);
bool FbxAtomicOr(int32_t* value, int32_t mask);
bool FbxAtomicXor(int32_t* value, int32_t mask);
bool FbxAtomicNand(int32_t* value, int32_t mask);
// True when the value was `expected` and is now `desired`; otherwise unchanged.
bool FbxAtomicCompareExchange(int32_t* value, int32_t expected, int32_t desired);
int32_t FbxAtomicTestAndSet(int32_t* value); // old value; the value becomes 1
int32_t FbxAtomicExchange(int32_t* value, int32_t newValue);
int32_t FbxAtomicFetchIncrement(int32_t* value);
int32_t FbxAtomicFetchDecrement(int32_t* value);
int32_t FbxAtomicFetchAdd(int32_t* value, int32_t n);
int32_t FbxAtomicFetchSub(int32_t* value, int32_t n);
int32_t FbxAtomicFetchOr(int32_t* value, int32_t mask);
int32_t FbxAtomicFetchAnd(int32_t* value, int32_t mask);
int32_t FbxAtomicFetchXor(int32_t* value, int32_t mask);
int32_t FbxAtomicFetchNand(int32_t* value, int32_t mask);
int32_t FbxAtomicIncrementFetch(int32_t* value);
int32_t FbxAtomicDecrementFetch(int32_t* value);
int32_t FbxAtomicAddFetch(int32_t* value, int32_t n);
int32_t FbxAtomicSubFetch(int32_t* value, int32_t n);
int32_t FbxAtomicOrFetch(int32_t* value, int32_t mask);
int32_t FbxAtomicAndFetch(int32_t* value, int32_t mask);
int32_t FbxAtomicXorFetch(int32_t* value, int32_t mask);
int32_t FbxAtomicNandFetch(int32_t* value, int32_t mask);

} // namespace Tessarine::fbx
