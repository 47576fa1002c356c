#include "platform/gpu/gl/ProgramWorker.h"

#include "platform/gpu/GpuLog.h"
#include "platform/gpu/gl/GlContext.h"
#include "platform/gpu/gl/GlFunctions.h"

#include <algorithm>
#include <pthread.h>

namespace Tessarine::Platform::Gpu {

namespace {

// The job's key; its text begins after the first ':'.
std::string JobKey(uint32_t glStage, const std::string& text) { return std::to_string(glStage) + ':' + text; }

} // namespace

std::unique_ptr<ProgramWorker> ProgramWorker::Create(GlContext& main, int threads)
{
    std::unique_ptr<ProgramWorker> worker(new ProgramWorker());
    ProgramWorker* self = worker.get();
    for (int i = 0; i < threads; ++i) {
        GlContext* shared = main.CreateShared();
        if (!shared) break;
        self->m_threads.emplace_back([self, shared] {
            pthread_setname_np(pthread_self(), "tess-gl-link");
            self->Run(shared);
        });
    }
    if (self->m_threads.empty()) return nullptr;
    std::unique_lock<std::mutex> lock(self->m_mutex);
    self->m_wake.wait(lock, [self] { return self->m_started + self->m_failed == int(self->m_threads.size()); });
    if (self->m_failed) GpuLog(1, "a program linking OpenGL context could not be made current on its thread");
    if (self->m_started == 0) {
        lock.unlock();
        for (std::thread& thread : self->m_threads) thread.join();
        self->m_threads.clear();
        return nullptr;
    }
    return worker;
}

ProgramWorker::~ProgramWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_leave = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) thread.join();
}

void ProgramWorker::Offer(uint32_t glStage, const std::string& text)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto [job, made] = m_jobs.try_emplace(JobKey(glStage, text));
        if (!made && job->second.state != State::Queued) return;
        // Offered again: wanted sooner than when it was first offered.
        if (!made) m_queue.erase(std::find(m_queue.begin(), m_queue.end(), &job->first));
        job->second.stage = glStage;
        m_queue.push_back(&job->first);
    }
    m_wake.notify_all();
}

uint32_t ProgramWorker::Take(uint32_t glStage, const std::string& text)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto job = m_jobs.find(JobKey(glStage, text));
    if (job == m_jobs.end()) return 0;
    if (job->second.state == State::Queued) {
        // Linked here at once rather than after the queue ahead of it.
        m_queue.erase(std::find(m_queue.begin(), m_queue.end(), &job->first));
        m_jobs.erase(job);
        return 0;
    }
    m_done.wait(lock, [&job] { return job->second.state != State::Linking; });
    const uint32_t program = job->second.program;
    const bool linked = job->second.state == State::Linked;
    m_jobs.erase(job);
    lock.unlock();
    if (!linked) {
        if (program) gl.DeleteProgram(program);
        return 0;
    }
    ++m_handedOver;
    return program;
}

void ProgramWorker::Settle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_queue.empty() && m_linking == 0; });
}

void ProgramWorker::Run(GlContext* context)
{
    const bool current = context->MakeCurrent();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++(current ? m_started : m_failed);
    }
    m_wake.notify_all();
    if (!current) {
        delete context;
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return !m_queue.empty() || m_leave; });
        if (m_leave) break;
        // The last offered first (see the header).
        const std::string* key = m_queue.back();
        m_queue.pop_back();
        Job& job = m_jobs.at(*key);
        job.state = State::Linking;
        ++m_linking;
        lock.unlock();
        // The job and its key stay while it links: Take waits for it.
        const char* source = key->c_str() + key->find(':') + 1;
        const GLuint program = gl.CreateShaderProgramv(job.stage, 1, &source);
        GLint linked = GL_FALSE;
        if (program) gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
        gl.Finish();
        lock.lock();
        job.program = program;
        job.state = linked ? State::Linked : State::Failed;
        --m_linking;
        m_done.notify_all();
    }
    // The last thread to leave deletes the programs nobody took.
    if (--m_started == 0) {
        for (auto& [key, job] : m_jobs)
            if (job.program) gl.DeleteProgram(job.program);
        m_jobs.clear();
    }
    lock.unlock();
    context->ReleaseCurrent();
    delete context;
}

} // namespace Tessarine::Platform::Gpu
