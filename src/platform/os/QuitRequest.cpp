/*
 * Keeps a quit request in two lock-free atomics that signal handlers and ordinary calls write
 * through the same function, and that any thread may poll.
 */
#include "platform/os/QuitRequest.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace Tessarine::Platform {

namespace {

// Lock-free, so a signal handler may write it.
std::atomic<int> g_quitRequested{0};
std::atomic<int> g_quitSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnQuitSignal(int signal)
{
    // The number goes in before the flag's release store, so a reader that sees the flag set also
    // sees the number: SIGTERM stores 15, then 1.
    g_quitSignal.store(signal, std::memory_order_relaxed);
    g_quitRequested.store(1, std::memory_order_release);
}

} // namespace

void InstallQuitSignalHandlers()
{
    struct sigaction action {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // The default action comes back after the first signal; system calls
    // that were waiting go on.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void RequestQuit(int signal)
{
    OnQuitSignal(signal);
}

bool IsQuitRequested()
{
    return g_quitRequested.load(std::memory_order_acquire) != 0;
}

int GetQuitSignal()
{
    return IsQuitRequested() ? g_quitSignal.load(std::memory_order_relaxed) : 0;
}

void ClearQuitRequest()
{
    g_quitRequested.store(0, std::memory_order_release);
    g_quitSignal.store(0, std::memory_order_relaxed);
}

void SignalAtTestPoint(const char* point)
{
    static const char* const asked = std::getenv("TESS_TEST_QUIT_AT");
    static std::atomic<bool> raised{false};
    // The exchange comes last, so points with other names do not use up the single raise.
    if (!asked || !point || std::strcmp(asked, point) != 0 || raised.exchange(true)) return;
    std::raise(SIGTERM);
}

} // namespace Tessarine::Platform
