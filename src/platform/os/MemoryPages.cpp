#include "platform/os/MemoryPages.h"

#include "platform/os/QuitRequest.h"
#include "platform/os/RunParts.h"

#include <algorithm>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace Tessarine::Platform::Os {

namespace {
// A range of this size and more is filled on several threads.
constexpr size_t kParallelFillBytes = size_t(8) << 20;
} // namespace

void AdviseHugePages(void* memory, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    ::madvise(memory, bytes, MADV_HUGEPAGE);
#else
    (void)memory;
    (void)bytes;
#endif
}

void PopulateHugePages(void* memory, size_t bytes)
{
    AdviseHugePages(memory, bytes);
    // Filling the range in one call costs a fraction of the page faults
    // that touching it would take (Linux 5.14 and later). The kernel zeroes
    // every page it hands out, which is most of the cost of a large fresh
    // range: its parts are filled side by side, two huge pages at least
    // each.
#ifndef MADV_POPULATE_WRITE
    constexpr int MADV_POPULATE_WRITE = 23;
#endif
    if (bytes < kParallelFillBytes) {
        ::madvise(memory, bytes, MADV_POPULATE_WRITE);
        return;
    }
    // Each part fills 64 MiB a call: a quit request leaves the rest to be
    // filled by the first touch (filling is only done ahead of it), as
    // filling a few gigabytes takes seconds.
    char* const first = static_cast<char*>(memory);
    const size_t pages = bytes / kHugePageBytes;
    const auto fill = [first](size_t from, size_t to) {
        constexpr size_t kPagesACall = 32;
        for (size_t at = from; at < to && !IsQuitRequested(); at += kPagesACall)
            ::madvise(first + at * kHugePageBytes, std::min(kPagesACall, to - at) * kHugePageBytes,
                      MADV_POPULATE_WRITE);
    };
    const size_t parts = std::clamp<size_t>(pages / 2, 1, 4);
    RunParts(parts, [&](size_t part) { fill(pages * part / parts, pages * (part + 1) / parts); });
}

namespace {
// Calls prepare with the whole huge pages inside a fresh allocation of
// 4 MiB or more.
template <typename Prepare>
void ForWholeHugePages(void* memory, size_t bytes, Prepare prepare)
{
    if (!memory || bytes < 2 * kHugePageBytes) return;
    const uintptr_t first = reinterpret_cast<uintptr_t>(memory);
    const uintptr_t begin = (first + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    const uintptr_t end = (first + bytes) / kHugePageBytes * kHugePageBytes;
    if (end > begin) prepare(reinterpret_cast<void*>(begin), end - begin);
}
} // namespace

void PrepareFreshMemory(void* memory, size_t bytes)
{
    ForWholeHugePages(memory, bytes, PopulateHugePages);
}

void AdviseFreshMemory(void* memory, size_t bytes)
{
    ForWholeHugePages(memory, bytes, AdviseHugePages);
}

size_t ReturnReadPages(const void* data, size_t readBytes, size_t returnedBytes)
{
    if (!data || readBytes <= returnedBytes) return returnedBytes;
    static const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE) > 0 ? ::sysconf(_SC_PAGESIZE) : 4096);
    const uintptr_t first = reinterpret_cast<uintptr_t>(data);
    // Whole pages only: the pages at either end may hold other allocations.
    const uintptr_t begin = (first + returnedBytes + page - 1) / page * page;
    const uintptr_t end = (first + readBytes) / page * page;
    if (end <= begin) return returnedBytes;
    if (::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED) != 0) return returnedBytes;
    return size_t(end - first);
}

} // namespace Tessarine::Platform::Os
