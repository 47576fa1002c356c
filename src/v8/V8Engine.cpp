#include "v8/V8Engine.h"

#include "core/system/LogMessage.h"

#include <js/Context.h>
#include <js/Initialization.h>
#include <js/Stack.h>
#include <jsapi.h>

#include <cstdlib>
#include <thread>

namespace Tessarine::V8 {

namespace {
const char* const kSource = "Tessarine-V8";
// Heap limit of the engine, far above what a document's scripts need.
constexpr uint32_t kMaxHeapBytes = 256u << 20;
// Native stack the engine may use before it reports "too much recursion":
// well inside the main thread's stack.
constexpr size_t kStackQuota = 1u << 20;

JSContext* g_context = nullptr;
bool g_failed = false;
std::thread::id g_thread;

// At exit the engine is shut down before the library's own static teardown,
// which otherwise finds the engine's locks still in use and stops the
// process. Persistent roots still held then are released by the engine.
void ShutDownAtExit()
{
    if (!g_context) return;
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
    g_context = context;
    g_thread = std::this_thread::get_id();
    g_failed = false;
    std::atexit(&ShutDownAtExit);
    return g_context;
}

bool V8Engine::IsRunning()
{
    return g_context != nullptr;
}

} // namespace Tessarine::V8
