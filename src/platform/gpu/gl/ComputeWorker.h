#pragma once
// Internal: a second OpenGL context sharing the device's objects, current on
// a thread of its own, that runs the compute work the immediate context
// recorded (dispatches with their resolved bindings, counter writes, buffer
// clears and copies) while the main thread goes on. A batch waits for a
// fence the main context set after everything before it, and ends with a
// fence of its own that the main context waits on before it touches
// anything the batch used. Its binding state is its own (a state cache of
// its context): the main context's caches are never touched from here.
//
// One batch is handed over at a time; the destructor lets the one in flight
// finish, then the thread leaves and takes its context with it.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Tessarine::Platform::Gpu {

class GlContext;
class GlStateCache;
class GpuObject;

struct WorkerBatch {
    std::vector<std::function<void(GlStateCache&)>> commands;
    // One reference each, dropped on the main thread once the batch is done
    // (GL names are deleted there).
    std::vector<GpuObject*> held;
    // The buffer and texture names the batch bound or wrote: the main
    // context binds them again before it uses them.
    std::vector<uint32_t> buffers, textures;
    void* ready = nullptr; // the main context's fence ahead of the batch
    void* done = nullptr;  // the worker's fence after it
    uint64_t serial = 0;
};

class ComputeWorker {
public:
    // Null with a log line when no shared context can be made or made
    // current on the new thread.
    static std::unique_ptr<ComputeWorker> Create(GlContext& main);
    ~ComputeWorker();
    ComputeWorker(const ComputeWorker&) = delete;
    ComputeWorker& operator=(const ComputeWorker&) = delete;

    // Hands a batch over; the one before must have been taken back.
    void Submit(std::unique_ptr<WorkerBatch> batch);
    // Sleeps until the worker has issued the batch in flight and its fence,
    // and gives it back (null when none is in flight).
    std::unique_ptr<WorkerBatch> TakeBack();
    bool InFlight() const { return m_inFlight; }

private:
    ComputeWorker() = default;
    void Run(GlContext* context);

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::unique_ptr<WorkerBatch> m_queued;   // handed over, not yet issued
    std::unique_ptr<WorkerBatch> m_finished; // issued, fence set
    bool m_inFlight = false;                 // main thread only
    bool m_leave = false;
    int m_started = 0; // 1 running, -1 the context could not be made current
};

} // namespace Tessarine::Platform::Gpu
