#include "platform/gpu/gl/ProgramWorker.h"

#include "platform/gpu/GpuLog.h"
#include "platform/gpu/gl/GlContext.h"
#include "platform/gpu/gl/GlFunctions.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <pthread.h>

namespace Tessarine::Platform::Gpu {

namespace {

// The job's key; its text begins after the first ':'.
std::string JobKey(uint32_t glStage, const std::string& text) { return std::to_string(glStage) + ':' + text; }

} // namespace

std::unique_ptr<ProgramWorker> ProgramWorker::Create(GlContext& main, int threads, bool prepare)
{
    std::unique_ptr<ProgramWorker> worker(new ProgramWorker());
    ProgramWorker* self = worker.get();
    self->m_prepare = prepare;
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
    // One thread cannot keep ahead of the main thread: the two make the
    // order's code from its two ends (the worker from the last).
    self->m_fromLast = self->m_started == 1;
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
        QueuePrepare(glStage, text);
    }
    m_wake.notify_all();
}

uint32_t ProgramWorker::Take(uint32_t glStage, const std::string& text)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto job = m_jobs.find(JobKey(glStage, text));
    if (job == m_jobs.end() || job->second.state == State::Queued) {
        // Linked here at once rather than after the queue ahead of it; its
        // code can still be made ahead.
        if (job != m_jobs.end()) {
            m_queue.erase(std::find(m_queue.begin(), m_queue.end(), &job->first));
            m_jobs.erase(job);
        }
        QueuePrepare(glStage, text);
        lock.unlock();
        m_wake.notify_all();
        return 0;
    }
    m_done.wait(lock, [&job] { return job->second.state != State::Linking; });
    const uint32_t program = job->second.program;
    const bool linked = job->second.state == State::Linked;
    m_jobs.erase(job);
    if (linked) QueuePrepare(glStage, text);
    lock.unlock();
    m_wake.notify_all();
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
    m_done.wait(lock, [this] { return m_queue.empty() && m_prepares.empty() && m_linking == 0; });
}

template <typename IsJob>
void ProgramWorker::FirstUse(std::unique_lock<std::mutex>& lock, uint64_t key, const IsJob& isJob)
{
    // Being made here: waited for, as the driver's cache then holds it
    // sooner than the main context would make it again beside it.
    if (m_making.count(key)) {
        m_done.wait(lock, [&] { return !m_making.count(key); });
        return;
    }
    const auto place = m_order.find(key);
    if (place == m_order.end()) return;
    const auto [first, last] = m_prepares.equal_range(place->second);
    for (auto queued = first; queued != last; ++queued)
        if (isJob(queued->second)) {
            m_prepares.erase(queued);
            return;
        }
}

void ProgramWorker::Dispatching(uint32_t glStage, const std::string& text)
{
    if (!m_prepare || glStage != GL_COMPUTE_SHADER) return;
    const uint64_t hash = TextHash(text);
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!Preparable(glStage, text, hash)) return;
    FirstUse(lock, hash, [&](const Prepared& job) { return job.text == text; });
}

void ProgramWorker::Drawing(uint64_t pair)
{
    if (!m_prepare) return;
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_draws.count(pair)) return;
    FirstUse(lock, pair, [&](const Prepared& job) { return job.draw == pair; });
}

void ProgramWorker::SetOrder(const std::vector<DispatchRecord>& dispatches)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (size_t i = 0; i < dispatches.size(); ++i) {
        const DispatchRecord& d = dispatches[i];
        std::vector<BoundBinding> bound;
        DrawJob draw;
        if (!m_order.try_emplace(d.hash, uint32_t(i)).second || d.bound.empty()) continue;
        if (d.bound.rfind(kDrawToken, 0) == 0) {
            if (!m_prepare || !ReadDraw(d.bound, draw)) continue;
            m_drawTexts.try_emplace(draw.vertex);
            m_drawTexts.try_emplace(draw.pixel);
            m_draws.emplace(d.hash, std::move(draw));
        } else if (BoundState::Decode(d.bound, bound)) {
            m_bound.emplace(d.hash, std::move(bound));
        }
    }
}

bool ProgramWorker::ReadDraw(const std::string& bound, DrawJob& job)
{
    const char* at = bound.c_str() + std::strlen(kDrawToken);
    char* end = nullptr;
    job.vertex = std::strtoull(at, &end, 16);
    if (end != at + 16 || *end != '.') return false;
    at = end + 1;
    job.pixel = std::strtoull(at, &end, 16);
    if (end != at + 16 || *end != ':') return false;
    at = end + 1;
    job.state.clear();
    for (size_t i = 0; i < BoundState::kDrawFields; ++i) {
        if ((i && *at++ != ',') || !std::isxdigit(static_cast<unsigned char>(*at))) return false;
        const unsigned long long value = std::strtoull(at, &end, 16);
        if (end - at > 8 || value > 0xffffffffull) return false;
        job.state.push_back(uint32_t(value));
        at = end;
    }
    const std::string rest = at;
    const size_t slash = rest.find(" /");
    if (slash == std::string::npos) return false;
    auto bindings = [](std::string text, std::vector<BoundBinding>& out) {
        if (!text.empty() && text[0] == ' ') text.erase(0, 1);
        return BoundState::Decode(text, out);
    };
    return bindings(rest.substr(0, slash), job.vertexBound) && bindings(rest.substr(slash + 2), job.pixelBound);
}

bool ProgramWorker::PrepareDraw(const std::string& vertex, const std::string& pixel, const DrawJob& job)
{
    const char* sources[2] = {vertex.c_str(), pixel.c_str()};
    const GLuint programs[2] = {gl.CreateShaderProgramv(GL_VERTEX_SHADER, 1, &sources[0]),
                                gl.CreateShaderProgramv(GL_FRAGMENT_SHADER, 1, &sources[1])};
    bool made = true;
    for (const GLuint program : programs) {
        GLint linked = GL_FALSE;
        if (program) gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
        made &= linked == GL_TRUE;
    }
    if (made) {
        const StandIns vertexIns(programs[0], job.vertexBound), pixelIns(programs[1], job.pixelBound);
        made = vertexIns.Made() && pixelIns.Made() && StandInDraw(job.state, programs[0], programs[1]);
    }
    for (const GLuint program : programs)
        if (program) gl.DeleteProgram(program);
    return made;
}

uint64_t ProgramWorker::TextHash(const std::string& text)
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (const char c : text) h = (h ^ uint8_t(c)) * 0x100000001B3ull;
    return h;
}

bool ProgramWorker::Prepares(uint32_t glStage, const std::string& text)
{
    // Textures, samplers and images key the code by what is bound: a
    // dispatch here would make other code than the main context's.
    return glStage == GL_COMPUTE_SHADER && text.find("sampler") == std::string::npos &&
           text.find("image") == std::string::npos;
}

bool ProgramWorker::Preparable(uint32_t glStage, const std::string& text, uint64_t hash) const
{
    return glStage == GL_COMPUTE_SHADER && (m_bound.count(hash) || Prepares(glStage, text));
}

void ProgramWorker::QueuePrepare(uint32_t glStage, const std::string& text)
{
    if (!m_prepare || m_order.empty()) return;
    const uint64_t hash = TextHash(text);
    if (glStage == GL_VERTEX_SHADER || glStage == GL_FRAGMENT_SHADER) {
        // A text of a first draw: the draws of both texts are made.
        const auto known = m_drawTexts.find(hash);
        if (known == m_drawTexts.end() || !known->second.empty()) return;
        known->second = text;
        for (auto& [draw, job] : m_draws)
            if (!job.queued && (job.vertex == hash || job.pixel == hash) && !m_drawTexts.at(job.vertex).empty() &&
                !m_drawTexts.at(job.pixel).empty()) {
                job.queued = true;
                m_prepares.emplace(m_order.at(draw), Prepared{std::string(), draw});
            }
        return;
    }
    if (!Preparable(glStage, text, hash)) return;
    const auto place = m_order.find(hash);
    if (place != m_order.end() && m_preparing.insert(hash).second) m_prepares.emplace(place->second, Prepared{text});
}

bool ProgramWorker::Prepare(const std::string& text, const std::vector<BoundBinding>& bound, uint32_t& emptyGrid)
{
    const char* source = text.c_str();
    const GLuint program = gl.CreateShaderProgramv(GL_COMPUTE_SHADER, 1, &source);
    GLint linked = GL_FALSE;
    if (program) gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    // Bound until the dispatch is done; a stand-in the driver refused would
    // make code of another key: none is made.
    const StandIns standIns(linked ? program : 0, linked ? bound : std::vector<BoundBinding>());
    if (linked && !standIns.Made()) linked = GL_FALSE;
    if (linked) {
        if (!emptyGrid) {
            static const GLuint kNoGroups[3] = {0, 0, 0};
            gl.CreateBuffers(1, &emptyGrid);
            gl.NamedBufferStorage(emptyGrid, sizeof kNoGroups, kNoGroups, 0);
            gl.BindBuffer(GL_DISPATCH_INDIRECT_BUFFER, emptyGrid);
        }
        // The grid read from a buffer: the driver makes the code before it
        // reads the grid, which holds no group.
        gl.UseProgram(program);
        gl.DispatchComputeIndirect(0);
        gl.UseProgram(0);
        gl.Finish();
    }
    if (program) gl.DeleteProgram(program);
    return linked;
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
    GLuint emptyGrid = 0;
    // As the device's context samples cube maps, so that stand-ins of them
    // make the same code.
    gl.Enable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return !m_queue.empty() || !m_prepares.empty() || m_leave; });
        if (m_leave) break;
        // Code before links: the earliest dispatches come soon after the
        // load, and a link not begun is only done on the main thread. The
        // earliest in the order first, or with one thread the last (see
        // the header).
        if (!m_prepares.empty()) {
            const auto next = m_fromLast ? std::prev(m_prepares.end()) : m_prepares.begin();
            const Prepared job = std::move(next->second);
            m_prepares.erase(next);
            // Makes the code of `key` (a text's hash or a draw's) outside
            // the lock, counted in `made` when it is; a first use of it on
            // the main thread waits meanwhile.
            const auto makeUnlocked = [&](uint64_t key, std::atomic<uint32_t>& made, const auto& make) {
                ++m_linking;
                m_making.insert(key);
                lock.unlock();
                const bool done = make();
                lock.lock();
                made += done ? 1 : 0;
                m_making.erase(key);
                --m_linking;
                m_done.notify_all();
            };
            if (job.draw) {
                // The job and the texts stay: neither is erased while the worker lives.
                const DrawJob& draw = m_draws.at(job.draw);
                const std::string &vertex = m_drawTexts.at(draw.vertex), &pixel = m_drawTexts.at(draw.pixel);
                makeUnlocked(job.draw, m_preparedDraws, [&] { return PrepareDraw(vertex, pixel, draw); });
                continue;
            }
            const std::string& text = job.text;
            const uint64_t hash = TextHash(text);
            const auto bound = m_bound.find(hash);
            const std::vector<BoundBinding> bindings = bound != m_bound.end() ? bound->second : std::vector<BoundBinding>();
            makeUnlocked(hash, m_prepared, [&] { return Prepare(text, bindings, emptyGrid); });
            continue;
        }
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
    if (emptyGrid) gl.DeleteBuffers(1, &emptyGrid);
    context->ReleaseCurrent();
    delete context;
}

} // namespace Tessarine::Platform::Gpu
