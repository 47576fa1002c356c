#pragma once
// Internal: a second OpenGL context sharing the device's objects, current on
// a thread of its own, that compiles and links separable programs ahead of
// the main thread's asking for them. The driver's compile of a program is
// most of a first start's cost on a software rasterizer; linked here, it
// runs beside the main thread's work instead of inside it.
//
// The main thread offers a stage's text (Offer) and later takes the program
// of the very same text (Take): a link not begun yet is dropped and the
// caller links the text itself, one running is waited for, one done is
// handed over. The worker takes the text offered last first: the main
// thread makes an effect's shaders from its first, so the two meet in the
// middle of the effect's programs. The worker finishes its context's commands after each link,
// so a program handed over is whole for every context. A text that did not
// link is deleted and not handed over: the caller links it again and
// reports the failure as it always does. Programs never taken are deleted
// by the thread as it leaves.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace Tessarine::Platform::Gpu {

class GlContext;

class ProgramWorker {
public:
    // Null with a log line when no shared context can be made or made
    // current on the new thread.
    static std::unique_ptr<ProgramWorker> Create(GlContext& main);
    ~ProgramWorker();
    ProgramWorker(const ProgramWorker&) = delete;
    ProgramWorker& operator=(const ProgramWorker&) = delete;

    // Queues the link of the text as a program of the GL shader stage; a
    // text offered and not taken yet is not queued again.
    void Offer(uint32_t glStage, const std::string& text);
    // The linked program of the text (the caller's from now on), or 0 when
    // none is to be had: never offered, not begun, or not linked.
    uint32_t Take(uint32_t glStage, const std::string& text);
    // Sleeps until every text offered has been linked.
    void Settle();

    // Over the worker's life: programs linked here and handed over.
    uint32_t m_handedOver = 0; // main thread only

private:
    ProgramWorker() = default;
    void Run(GlContext* context);

    enum class State { Queued, Linking, Linked, Failed };
    struct Job {
        uint32_t stage = 0;
        State state = State::Queued;
        uint32_t program = 0;
    };

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake; // work queued, or the thread leaves
    std::condition_variable m_done; // a link ended
    // By the stage's number and the text.
    std::unordered_map<std::string, Job> m_jobs;
    std::deque<const std::string*> m_queue; // the keys of the jobs queued, in turn
    bool m_leave = false;
    bool m_linking = false;
    int m_started = 0; // 1 running, -1 the context could not be made current
};

} // namespace Tessarine::Platform::Gpu
