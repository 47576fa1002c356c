/*
 * Sends a failed check to the installed handler, held in one atomic pointer, or to a default that
 * prints and aborts. It also works out whether a thread is the main one.
 */
#include "platform/os/DebugCheck.h"

#include "platform/os/DebugOutput.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace Tessarine::Platform {

namespace {

void DefaultHandler(const char* file, int line, const char* expression, const char* message)
{
    std::string text = std::string(file ? file : "") + "(" + std::to_string(line) +
                       "): DEBUG CHECK FAILED: " + (expression ? expression : "") + ": " +
                       (message ? message : "") + "\n";
    OutputDebugString(text.c_str());
    std::abort();
}

std::atomic<AssertionHandler> g_handler{nullptr};

} // namespace

bool Detail::FindMainThread()
{
    // On Linux the first thread's id is the process id; no start-up order
    // to depend on.
    const bool isMain = ::gettid() == ::getpid();
    // Neither value is 2, so IsMainThread answers from this cache from now on.
    t_mainThread = isMain ? 1 : -1;
    return isMain;
}

AssertionHandler SetAssertionHandler(AssertionHandler handler)
{
    return g_handler.exchange(handler);
}

void DebugCheckFailed(const char* file, int line, const char* expression, const char* message)
{
    // Loaded once, so the null test and the call use the same handler even if another thread swaps
    // it meanwhile.
    AssertionHandler handler = g_handler.load();
    (handler ? handler : &DefaultHandler)(file, line, expression, message);
}

} // namespace Tessarine::Platform
