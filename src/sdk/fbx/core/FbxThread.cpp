/*
 * Runs one routine on a native thread that waits at a gate event before calling it. Both
 * constructors go through Start, which builds the Record shared by owner and thread. A thread made
 * suspended stays at the gate until Continue, Terminate or the destructor swaps held from true to
 * false; only the call that sees true opens the gate, so release and cancellation cannot both
 * happen. The destructor joins before it frees the Record.
 */
#include "sdk/fbx/core/FbxThread.h"

#include "platform/os/Event.h"
#include "platform/os/NativeThread.h"
#include "sdk/fbx/core/FbxMemory.h"

#include <atomic>
#include <new>

namespace Tessarine::fbx {

struct FbxThread::Record {
    FbxThreadRoutine routine = nullptr;
    void* argument = nullptr;
    Platform::NativeThread thread;
    bool hasThread = false;
    // A thread made suspended waits on the gate before its routine; it is
    // "held" until Continue opens the gate or Terminate cancels it.
    Platform::Event gate{true};
    std::atomic<bool> held{false};
    std::atomic<bool> cancelled{false};
};

FbxThread::FbxThread(FbxThreadRoutine routine, void* argument, bool startSuspended)
{
    Start(routine, argument, startSuspended);
}

FbxThread::FbxThread(FbxThreadRoutine routine, void* argument, FbxThreadPriority /*priority*/, bool startSuspended)
{
    Start(routine, argument, startSuspended);
}

void FbxThread::Start(FbxThreadRoutine routine, void* argument, bool startSuspended)
{
    mRecord = ::new (MemAllocate(sizeof(Record))) Record();
    Record* record = mRecord;
    record->routine = routine;
    record->argument = argument;
    record->held = startSuspended;
    if (!startSuspended) record->gate.Set();
    // The lambda captures the record, not the FbxThread, so the Record must keep its address until
    // the join. Everything it reads is set before this call.
    record->hasThread = record->thread.Start([record] {
        record->gate.Wait(Platform::Event::kInfinite);
        if (!record->cancelled && record->routine) record->routine(record->argument);
    });
    if (!record->hasThread) record->held = false;
}

FbxThread::~FbxThread()
{
    if (!mRecord) return;
    if (mRecord->hasThread) {
        if (mRecord->held.exchange(false)) {
            // Set before the gate opens; in the other order the thread could pass the gate and run
            // the routine.
            mRecord->cancelled = true;
            mRecord->gate.Set();
        }
        Close();
    }
    mRecord->~Record();
    MemRelease(mRecord);
}

void FbxThread::Close()
{
    mRecord->thread.Join();
    mRecord->hasThread = false;
}

bool FbxThread::Pause() { return false; }

bool FbxThread::Continue()
{
    if (!mRecord || !mRecord->hasThread || !mRecord->held.exchange(false)) return false;
    mRecord->gate.Set();
    return true;
}

bool FbxThread::WaitAndClose()
{
    if (!mRecord || !mRecord->hasThread || mRecord->held) return false;
    Close();
    return true;
}

bool FbxThread::Terminate()
{
    if (!mRecord || !mRecord->hasThread) return false;
    if (mRecord->held.exchange(false)) {
        // Never began: let it end without running the routine.
        mRecord->cancelled = true;
        mRecord->gate.Set();
    } else if (!mRecord->thread.WaitForExit(0)) {
        return false;
    }
    Close();
    return true;
}

FbxThreadPriority FbxThread::ReadPriority() const { return kFbxThreadPriorityNone; }

bool FbxThread::WritePriority(FbxThreadPriority /*priority*/) { return false; }

int32_t FbxThread::QueryRunning() const
{
    if (!mRecord || !mRecord->hasThread) return kNoThread;
    return mRecord->thread.WaitForExit(0) ? kEnded : kRunning;
}

} // namespace Tessarine::fbx
