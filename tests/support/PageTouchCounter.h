#pragma once
// Counts the pages of a region that code reads or writes, by the faults the
// accesses take: Arm makes the region inaccessible, and the first access to
// each page faults once into a handler that notes the page and opens it
// again. Exact and the same on every machine, unlike the kernel's
// "Referenced" page bits, which a machine's page aging and a virtual
// machine's access tracking clear on their own (a read of every page of a
// region came back as 72 to 85 % of it on a machine under load).
//
//   PageTouchCounter counter;
//   counter.Arm(region, bytes);      // the region: whole pages, page-aligned
//   RunFrame(...);
//   const size_t touched = counter.Disarm(); // bytes of the pages touched
//
// One counter is armed at a time; accesses on any thread are counted.

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace TessTest {

class PageTouchCounter {
public:
    static constexpr size_t kPage = 4096;

    PageTouchCounter() = default;
    ~PageTouchCounter()
    {
        if (s_armed == this) Disarm();
    }
    PageTouchCounter(const PageTouchCounter&) = delete;
    PageTouchCounter& operator=(const PageTouchCounter&) = delete;

    // False when the region is not whole pages or cannot be closed.
    bool Arm(void* region, size_t bytes)
    {
        if (s_armed || !region || bytes == 0 || reinterpret_cast<uintptr_t>(region) % kPage || bytes % kPage)
            return false;
        m_begin = static_cast<char*>(region);
        m_end = m_begin + bytes;
        m_touched = std::vector<std::atomic<uint8_t>>(bytes / kPage);
        struct sigaction action = {};
        action.sa_sigaction = &PageTouchCounter::OnFault;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        if (sigaction(SIGSEGV, &action, &m_previous) != 0) return false;
        s_armed = this;
        if (mprotect(region, bytes, PROT_NONE) != 0) {
            s_armed = nullptr;
            sigaction(SIGSEGV, &m_previous, nullptr);
            return false;
        }
        return true;
    }

    // Opens the region again; the bytes of the pages touched since Arm.
    size_t Disarm()
    {
        if (s_armed != this) return 0;
        mprotect(m_begin, size_t(m_end - m_begin), PROT_READ | PROT_WRITE);
        s_armed = nullptr;
        sigaction(SIGSEGV, &m_previous, nullptr);
        size_t pages = 0;
        for (const std::atomic<uint8_t>& page : m_touched) pages += page.load() ? 1 : 0;
        return pages * kPage;
    }

private:
    static void OnFault(int signal, siginfo_t* info, void* context)
    {
        PageTouchCounter* counter = s_armed;
        char* at = static_cast<char*>(info->si_addr);
        if (counter && at >= counter->m_begin && at < counter->m_end) {
            const size_t page = size_t(at - counter->m_begin) / kPage;
            counter->m_touched[page].store(1);
            mprotect(counter->m_begin + page * kPage, kPage, PROT_READ | PROT_WRITE);
            return;
        }
        // Not ours: the fault it is, as the handler before would have it.
        struct sigaction& previous = counter ? counter->m_previous : s_fallback;
        if (previous.sa_flags & SA_SIGINFO && previous.sa_sigaction) {
            previous.sa_sigaction(signal, info, context);
            return;
        }
        if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler) {
            previous.sa_handler(signal);
            return;
        }
        std::signal(SIGSEGV, SIG_DFL);
        std::raise(SIGSEGV);
    }

    static inline PageTouchCounter* s_armed = nullptr;
    static inline struct sigaction s_fallback = {};
    char* m_begin = nullptr;
    char* m_end = nullptr;
    std::vector<std::atomic<uint8_t>> m_touched;
    struct sigaction m_previous = {};
};

} // namespace TessTest
