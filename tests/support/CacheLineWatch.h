#pragma once
// Test helper: which cache lines of an object a call reads or writes,
// counted by the processor rather than timed. A debug register watches each
// 8-byte word of the object in turn (four at a time, through the kernel's
// breakpoint events, for the calling thread alone, user space only) while
// the call runs once more; a line is touched when any of its watched words
// was. The call runs once for every four words, so each run should do the
// same work (one more frame of a scene that goes on as before).

#include <linux/hw_breakpoint.h>
#include <linux/perf_event.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

namespace TessTest {

// The lines touched, from the object's first line (0); refused is set, and
// nothing returned, when the machine or the kernel allows no watchpoints.
inline std::set<size_t> CacheLinesTouched(const void* object, size_t bytes, const std::function<void()>& call,
                                          bool& refused)
{
    std::set<size_t> lines;
    refused = false;
    const uintptr_t base = reinterpret_cast<uintptr_t>(object) & ~uintptr_t(63);
    const uintptr_t end = reinterpret_cast<uintptr_t>(object) + bytes;
    for (uintptr_t word = reinterpret_cast<uintptr_t>(object) & ~uintptr_t(7); word < end; word += 4 * 8) {
        int fds[4] = {-1, -1, -1, -1};
        for (int k = 0; k < 4 && word + uintptr_t(k) * 8 < end; ++k) {
            perf_event_attr attr{};
            attr.type = PERF_TYPE_BREAKPOINT;
            attr.size = sizeof attr;
            attr.bp_type = HW_BREAKPOINT_RW;
            attr.bp_addr = word + uintptr_t(k) * 8;
            attr.bp_len = HW_BREAKPOINT_LEN_8;
            attr.exclude_kernel = 1;
            attr.exclude_hv = 1;
            fds[k] = int(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
            if (fds[k] < 0) {
                refused = true;
                for (int fd : fds)
                    if (fd >= 0)
                        close(fd);
                return {};
            }
        }
        call();
        for (int k = 0; k < 4; ++k) {
            if (fds[k] < 0)
                continue;
            uint64_t hits = 0;
            if (read(fds[k], &hits, sizeof hits) == ssize_t(sizeof hits) && hits > 0)
                lines.insert(size_t(word + uintptr_t(k) * 8 - base) / 64);
            close(fds[k]);
        }
    }
    return lines;
}

inline std::string CacheLineList(const std::set<size_t>& lines)
{
    std::string text;
    for (size_t line : lines)
        text += (text.empty() ? "" : " ") + std::to_string(line);
    return text;
}

} // namespace TessTest
