#include "v8/V8Engine.h"

#include "core/system/LogMessage.h"
#include "platform/os/QuitRequest.h"

#include <js/Context.h>
#include <js/Initialization.h>
#include <js/Stack.h>
#include <jsapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace Tessarine::V8 {

namespace {
const char* const kSource = "Tessarine-V8";
// Heap limit of the engine, far above what a document's scripts need.
constexpr uint32_t kMaxHeapBytes = 256u << 20;
// Native stack the engine may use before it reports "too much recursion":
// well inside the main thread's stack.
constexpr size_t kStackQuota = 1u << 20;

// How often the watching thread looks for a quit request while a script runs.
constexpr std::chrono::milliseconds kQuitLook(20);

JSContext* g_context = nullptr;
bool g_failed = false;
std::thread::id g_thread;

// The watch over running scripts: the runs under way, and whether the
// engine has been asked to interrupt the current outermost one.
struct QuitWatch {
    std::mutex mutex;
    std::condition_variable wake;
    int runs = 0;
    bool interruptAsked = false;
    bool stop = false;
    std::thread thread;
    // Scripts the quit request has stopped, and whether the record is written.
    std::atomic<unsigned> stops{0};
    bool told = false;
    // The time limit of an outermost run (none when not above 0), when the
    // current one began, whether it ran over, and the scripts it stopped.
    double limitSeconds = V8Engine::kDefaultTimeLimit;
    std::chrono::steady_clock::time_point runStart;
    std::atomic<bool> overTime{false};
    std::atomic<unsigned> timeouts{0};
};
QuitWatch g_watch;

// On the engine's thread, at the script's next interrupt check: a false
// answer ends the script, uncatchably. Other interrupts (the engine's own)
// go on.
bool OnInterrupt(JSContext*)
{
    if (Platform::IsQuitRequested()) {
        g_watch.stops.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    if (g_watch.overTime.exchange(false)) {
        g_watch.timeouts.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    return true;
}

void WatchForQuit()
{
    std::unique_lock<std::mutex> lock(g_watch.mutex);
    while (!g_watch.stop) {
        g_watch.wake.wait(lock, [] { return g_watch.stop || g_watch.runs > 0; });
        if (g_watch.stop) break;
        if (!g_watch.interruptAsked && Platform::IsQuitRequested()) {
            // Safe from any thread: the engine notes it and checks on its own.
            JS_RequestInterruptCallback(g_context);
            g_watch.interruptAsked = true;
        }
        auto look = std::chrono::steady_clock::duration(kQuitLook);
        if (!g_watch.interruptAsked && g_watch.limitSeconds > 0.0) {
            const auto limit = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(g_watch.limitSeconds));
            const auto ran = std::chrono::steady_clock::now() - g_watch.runStart;
            if (ran >= limit) {
                g_watch.overTime = true;
                JS_RequestInterruptCallback(g_context);
                g_watch.interruptAsked = true;
            } else {
                look = std::min(look, limit - ran);
            }
        }
        g_watch.wake.wait_for(lock, look, [] { return g_watch.stop || g_watch.runs == 0; });
    }
}

void StopWatching()
{
    {
        std::lock_guard<std::mutex> lock(g_watch.mutex);
        g_watch.stop = true;
    }
    g_watch.wake.notify_all();
    if (g_watch.thread.joinable()) g_watch.thread.join();
}

// At exit the engine is shut down before the library's own static teardown,
// which otherwise finds the engine's locks still in use and stops the
// process. Persistent roots still held then are released by the engine.
void ShutDownAtExit()
{
    if (!g_context) return;
    StopWatching();
    JS_DestroyContext(g_context);
    g_context = nullptr;
    g_failed = true;
    JS_ShutDown();
}
} // namespace

JSContext* V8Engine::Get()
{
    if (g_context) {
        TESS_GUARD_NULL(std::this_thread::get_id() == g_thread, Error, kSource, "main thread",
                        "Javascript: scripts run on the main thread only");
        return g_context;
    }
    if (g_failed) return nullptr;
    g_failed = true;
    TESS_GUARD_NULL(JS_Init(), Error, kSource, "JS_Init", "Javascript: the script engine could not start");
    JSContext* context = JS_NewContext(kMaxHeapBytes);
    TESS_GUARD_NULL(context, Error, kSource, "JS_NewContext", "Javascript: the script engine could not start");
    JS_SetNativeStackQuota(context, kStackQuota);
    TESS_GUARD_NULL(JS::InitSelfHostedCode(context), Error, kSource, "InitSelfHostedCode",
                    "Javascript: the script engine could not start");
    TESS_GUARD_NULL(JS_AddInterruptCallback(context, &OnInterrupt), Error, kSource, "JS_AddInterruptCallback",
                    "Javascript: the script engine could not start");
    g_context = context;
    g_thread = std::this_thread::get_id();
    g_failed = false;
    g_watch.thread = std::thread(&WatchForQuit);
    std::atexit(&ShutDownAtExit);
    return g_context;
}

bool V8Engine::IsRunning()
{
    return g_context != nullptr;
}

void V8Engine::SetTimeLimit(double seconds)
{
    std::lock_guard<std::mutex> lock(g_watch.mutex);
    g_watch.limitSeconds = std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
}

double V8Engine::GetTimeLimit()
{
    std::lock_guard<std::mutex> lock(g_watch.mutex);
    return g_watch.limitSeconds;
}

ScriptRun::ScriptRun()
    : m_stopsBefore(g_watch.stops.load(std::memory_order_relaxed)),
      m_timeoutsBefore(g_watch.timeouts.load(std::memory_order_relaxed))
{
    if (!g_context) return;
    {
        std::lock_guard<std::mutex> lock(g_watch.mutex);
        if (g_watch.runs++ == 0) {
            g_watch.interruptAsked = false;
            g_watch.overTime = false;
            g_watch.runStart = std::chrono::steady_clock::now();
        }
    }
    g_watch.wake.notify_all();
}

ScriptRun::~ScriptRun()
{
    if (!g_context) return;
    {
        std::lock_guard<std::mutex> lock(g_watch.mutex);
        --g_watch.runs;
    }
    g_watch.wake.notify_all();
}

bool ScriptRun::StoppedByQuit(const char* scriptName)
{
    if (g_watch.stops.load(std::memory_order_relaxed) == m_stopsBefore) return false;
    if (!g_watch.told) {
        g_watch.told = true;
        TESS_LOG(Core::LogLevel::Warning, kSource, "") << "Javascript: script \"" << (scriptName ? scriptName : "")
                                                       << "\" stopped, the player is quitting";
    }
    return true;
}

bool ScriptRun::StoppedByTimeLimit(const char* scriptName)
{
    const unsigned timeouts = g_watch.timeouts.load(std::memory_order_relaxed);
    if (timeouts == m_timeoutsBefore) return false;
    // Runs nested in the stopped one see the same stop: one record.
    static unsigned told = 0;
    if (told != timeouts) {
        told = timeouts;
        TESS_LOG(Core::LogLevel::Warning, kSource, "") << "Javascript: script \"" << (scriptName ? scriptName : "")
                                                       << "\" stopped: it ran longer than " << V8Engine::GetTimeLimit()
                                                       << " s";
    }
    return true;
}

} // namespace Tessarine::V8
