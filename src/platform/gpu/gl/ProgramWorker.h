#pragma once
// Internal: OpenGL contexts sharing the device's objects, each current on a
// thread of its own, that compile and link separable programs ahead of the
// main thread's asking for them. The driver's compile of a program is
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
//
// A software rasterizer makes a compute program's machine code at its first
// dispatch, in the context that dispatches, keyed by the program's code and
// the textures, samplers and images bound; with the driver's shader cache
// on, a context that needs code another context made reads it from the
// cache. So, when asked (`prepare`) and given the order in which a start
// first dispatched its compute programs (SetOrder: the hashes of their
// texts, and what those that read textures or images had bound), the
// threads also make the code of each of those programs that binds no
// texture, sampler or image, or whose bindings were described, as soon as
// its text is offered or made, ahead of the links waiting: they dispatch a
// program of their own linked from the same text with an empty grid, with
// stand-ins of the bindings described (BoundState.h), and the main
// context's first dispatch of it then finds its code made. The first draws
// in the order are made so too, a pair of a vertex and a pixel program
// drawn with stand-ins of the draw's targets, state and vertex layout, the
// rasterizer discarding (kDrawToken). Several threads take the earliest
// first and keep ahead of the main thread. One thread cannot (the main
// thread has less else to do than the order has code), so it takes the
// last first while the main context makes the earliest itself: the two
// meet in the order's middle. One not begun when the main context first
// uses it is dropped; one being made is waited for (the driver's cache has
// it as the thread ends, sooner than the main context would make it again
// beside it, on the same processors). Nothing of those programs runs and
// the programs handed over are never touched, so what the main context
// draws is the same either way.

#include "platform/gpu/DispatchRecord.h"
#include "platform/gpu/gl/BoundState.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Tessarine::Platform::Gpu {

class GlContext;

class ProgramWorker {
public:
    // With up to `threads` threads and contexts (fewer when no more shared
    // contexts can be made). Null with a log line when none can be made or
    // made current on its thread.
    // `prepare`: compute programs' code made ahead as above (worth it only
    // when the driver's shader cache is on).
    static std::unique_ptr<ProgramWorker> Create(GlContext& main, int threads, bool prepare);
    ~ProgramWorker();
    ProgramWorker(const ProgramWorker&) = delete;
    ProgramWorker& operator=(const ProgramWorker&) = delete;

    // Queues the link of the text as a program of the GL shader stage; a
    // text queued already moves to the end of the queue (the worker takes
    // it next), one linking or linked is left as it is.
    void Offer(uint32_t glStage, const std::string& text);
    // The linked program of the text (the caller's from now on), or 0 when
    // none is to be had: never offered, not begun, or not linked.
    uint32_t Take(uint32_t glStage, const std::string& text);
    // Sleeps until every text offered has been linked and every code asked
    // for made.
    void Settle();
    // The main context dispatches a program of the text for the first time
    // and so makes its code: not made here if not begun, waited for if
    // being made.
    void Dispatching(uint32_t glStage, const std::string& text);
    // The same for the first draw of a pair of programs, by its hash in the
    // order (the hash of "<vertex text's hash>.<pixel text's hash>").
    void Drawing(uint64_t pair);
    // The texts whose code is made ahead (see the header), by their hash
    // (TextHash), the earliest dispatched first; before anything is offered.
    // Bindings that do not decode leave their program to the main context.
    void SetOrder(const std::vector<DispatchRecord>& dispatches);
    // Whether the code of a compute program of the text can be made ahead
    // (it binds nothing that keys the code).
    static bool Prepares(uint32_t glStage, const std::string& text);
    // The hash of a program's text (FNV-1a), the same in every process.
    static uint64_t TextHash(const std::string& text);
    // Begins the bindings of a first draw in the order: "d<vertex text's
    // hash>.<pixel text's hash>:<the draw's state>", then the vertex
    // program's bindings, " /" and the pixel program's. The pair's code is
    // made as soon as both texts are offered or made, with stand-ins of
    // all of it (BoundState.h, StandInDraw).
    static constexpr const char* kDrawToken = "d";
    struct DrawJob {
        uint64_t vertex = 0, pixel = 0; // the texts' hashes
        std::vector<uint32_t> state;
        std::vector<BoundBinding> vertexBound, pixelBound;
        bool queued = false;
    };
    // Reads a first draw's bindings (from kDrawToken on); false when they
    // are of another form.
    static bool ReadDraw(const std::string& bound, DrawJob& job);

    // Over the worker's life: programs linked here and handed over.
    uint32_t m_handedOver = 0; // main thread only
    // Compute programs whose code was made here, and pairs of programs.
    std::atomic<uint32_t> m_prepared{0}, m_preparedDraws{0};

private:
    ProgramWorker() = default;
    void Run(GlContext* context);
    // Queues the making of the code of a compute program of the text, when
    // asked for, in the order and not queued before; the mutex held.
    void QueuePrepare(uint32_t glStage, const std::string& text);
    // Whether that code can be made for the text of that hash; the mutex held.
    bool Preparable(uint32_t glStage, const std::string& text, uint64_t hash) const;
    // Makes that code (see the header) with stand-ins of the bindings;
    // returns whether it was made.
    bool Prepare(const std::string& text, const std::vector<BoundBinding>& bound, uint32_t& emptyGrid);
    // Makes a pair's code with a draw of stand-ins; returns whether it was made.
    static bool PrepareDraw(const std::string& vertex, const std::string& pixel, const DrawJob& job);

    enum class State { Queued, Linking, Linked, Failed };
    struct Job {
        uint32_t stage = 0;
        State state = State::Queued;
        uint32_t program = 0;
    };

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake; // work queued, or the thread leaves
    std::condition_variable m_done; // a link ended
    // By the stage's number and the text.
    std::unordered_map<std::string, Job> m_jobs;
    std::deque<const std::string*> m_queue; // the keys of the jobs queued, in turn
    // Compute texts whose code is to be made, by their place in the order,
    // ahead of m_queue; the places given and those queued once.
    struct Prepared {
        std::string text; // a compute program's
        uint64_t draw = 0; // or the draw's (m_draws)
    };
    std::multimap<uint32_t, Prepared> m_prepares;
    // The first draws to make the code of, by their hash, and their texts
    // by their hashes (empty until offered or made).
    // (Maps: the worker reads a job and its texts without the mutex.)
    std::map<uint64_t, DrawJob> m_draws;
    std::map<uint64_t, std::string> m_drawTexts;
    std::unordered_map<uint64_t, uint32_t> m_order;
    std::unordered_map<uint64_t, std::vector<BoundBinding>> m_bound; // of the programs that read textures
    std::unordered_set<uint64_t> m_preparing;
    std::unordered_set<uint64_t> m_making; // texts and draws whose code is being made, by their hashes
    // The main context's first use of the code of `key` (a text's hash or a
    // draw's): waited for if being made, else its job is dropped if queued
    // (the one isJob names), under the lock.
    template <typename IsJob>
    void FirstUse(std::unique_lock<std::mutex>& lock, uint64_t key, const IsJob& isJob);
    bool m_prepare = false;
    bool m_fromLast = false; // the order's code taken from its last (one thread)
    bool m_leave = false;
    int m_linking = 0; // links and codes being made
    int m_started = 0; // threads running
    int m_failed = 0;  // threads whose context could not be made current
};

} // namespace Tessarine::Platform::Gpu
