#pragma once
// FbxThread: one routine run on its own operating-system thread. No queue,
// no pool; the owner starts it and later waits for it.
//
// A thread is never killed from outside: stopping a routine in the middle
// would leave whatever it holds (locks, half-written data) behind. Terminate
// therefore ends only a thread whose routine has returned (or never began),
// and the destructor waits for a running routine to return.
//
// A thread made suspended does not run its routine until Continue. Pausing a
// running thread and thread priorities are not available on this system:
// Pause and WritePriority answer false, ReadPriority 0.

#include <cstdint>

namespace Tessarine::fbx {

using FbxThreadRoutine = void (*)(void* argument);

enum FbxThreadPriority : int32_t {
    kFbxThreadPriorityNone = 0, // not known
    kFbxThreadPriorityIdle = 1,
    kFbxThreadPriorityLowest = 2,
    kFbxThreadPriorityBelowNormal = 3,
    kFbxThreadPriorityNormal = 4,
    kFbxThreadPriorityAboveNormal = 5,
    kFbxThreadPriorityHighest = 6,
    kFbxThreadPriorityTimeCritical = 7,
};

class FbxThread {
public:
    // QueryRunning's answers.
    static constexpr int32_t kEnded = 0;
    static constexpr int32_t kRunning = 1;
    static constexpr int32_t kNoThread = 2;

    FbxThread(FbxThreadRoutine routine, void* argument, bool startSuspended);
    // The priority is not applied (see above).
    FbxThread(FbxThreadRoutine routine, void* argument, FbxThreadPriority priority, bool startSuspended);
    // Waits for a running routine to return; a thread still held suspended
    // ends without running it.
    virtual ~FbxThread();

    FbxThread(const FbxThread&) = delete;
    FbxThread& operator=(const FbxThread&) = delete;

    // Always false: a running thread cannot be suspended here.
    bool Pause();
    // Lets a thread made suspended run its routine; false when there is no
    // thread or it is not held.
    bool Continue();
    // Waits without limit for the routine to return, then forgets the
    // thread; false without a thread, or for a thread held suspended (it
    // would never end).
    bool WaitAndClose();
    // Forgets a thread whose routine has returned, or ends a suspended one
    // without running it: true. False without a thread, and false for a
    // routine still running, which is left running (wait for it instead).
    bool Terminate();
    FbxThreadPriority ReadPriority() const;         // always kFbxThreadPriorityNone
    bool WritePriority(FbxThreadPriority priority); // always false
    // kRunning while the routine runs or waits to start, kEnded once it has
    // returned, kNoThread without a thread (never made, or closed).
    int32_t QueryRunning() const;

private:
    struct Record;
    void Start(FbxThreadRoutine routine, void* argument, bool startSuspended);
    void Close();

    Record* mRecord = nullptr;
};

} // namespace Tessarine::fbx
