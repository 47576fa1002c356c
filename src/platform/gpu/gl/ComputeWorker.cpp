#include "platform/gpu/gl/ComputeWorker.h"

#include "platform/gpu/GpuLog.h"
#include "platform/gpu/gl/GlContext.h"
#include "platform/gpu/gl/GlFunctions.h"
#include "platform/gpu/gl/GlStateCache.h"

#include <pthread.h>

namespace Tessarine::Platform::Gpu {

namespace {

// Sleeps on a fence until it is signalled; false when the context is lost
// or the wait fails.
bool WorkerFenceWait(void* fence)
{
    if (!fence) return true;
    for (;;) {
        const GLenum result = gl.ClientWaitSync(static_cast<GLsync>(fence), 0, 100'000'000u);
        if (result == GL_ALREADY_SIGNALED || result == GL_CONDITION_SATISFIED) return true;
        if (result != GL_TIMEOUT_EXPIRED) return false;
    }
}

} // namespace

std::unique_ptr<ComputeWorker> ComputeWorker::Create(GlContext& main)
{
    GlContext* shared = main.CreateShared();
    if (!shared) return nullptr;
    std::unique_ptr<ComputeWorker> worker(new ComputeWorker());
    ComputeWorker* self = worker.get();
    self->m_thread = std::thread([self, shared] {
        pthread_setname_np(pthread_self(), "tess-gl-worker");
        self->Run(shared);
    });
    std::unique_lock<std::mutex> lock(self->m_mutex);
    self->m_wake.wait(lock, [self] { return self->m_started != 0; });
    if (self->m_started < 0) {
        lock.unlock();
        self->m_thread.join();
        GpuLog(1, "the second OpenGL context could not be made current on its thread");
        return nullptr;
    }
    return worker;
}

ComputeWorker::~ComputeWorker()
{
    if (!m_thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_leave = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void ComputeWorker::Submit(std::unique_ptr<WorkerBatch> batch)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queued = std::move(batch);
    }
    m_inFlight = true;
    m_wake.notify_all();
}

std::unique_ptr<WorkerBatch> ComputeWorker::TakeBack()
{
    if (!m_inFlight) return nullptr;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(lock, [this] { return m_finished != nullptr; });
    m_inFlight = false;
    return std::move(m_finished);
}

void ComputeWorker::Run(GlContext* context)
{
    const bool current = context->MakeCurrent();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_started = current ? 1 : -1;
    }
    m_wake.notify_all();
    if (!current) {
        delete context;
        return;
    }
    {
        GlStateCache state;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            // The batch in flight is issued before the thread leaves, so
            // that the main thread's wait for it ends.
            m_wake.wait(lock, [this] { return m_queued != nullptr || m_leave; });
            if (!m_queued) break;
            std::unique_ptr<WorkerBatch> batch = std::move(m_queued);
            lock.unlock();
            if (!WorkerFenceWait(batch->ready))
                GpuLog(2, "the worker context's wait for the main context failed");
            // A name the main context deleted since the last batch may name
            // a new object now: nothing bound before is taken as bound.
            state.Invalidate();
            for (auto& command : batch->commands) command(state);
            batch->done = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            // A fence another context waits on must reach the driver.
            gl.Flush();
            lock.lock();
            m_finished = std::move(batch);
            m_wake.notify_all();
        }
    }
    context->ReleaseCurrent();
    delete context;
}

} // namespace Tessarine::Platform::Gpu
