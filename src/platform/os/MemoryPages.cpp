#include "platform/os/MemoryPages.h"

#include "platform/os/QuitRequest.h"
#include "platform/os/RunParts.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace Tessarine::Platform::Os {

namespace {
// A range of this size and more is filled on several threads.
constexpr size_t kParallelFillBytes = size_t(8) << 20;
} // namespace

void PopulatePages(void* memory, size_t bytes)
{
    // Filling the range in one call costs a fraction of the page faults
    // that touching it would take (Linux 5.14 and later). The kernel zeroes
    // every page it hands out, which is most of the cost of a large fresh
    // range: its parts are filled side by side, 4 MiB at least each. The
    // pages are the system's small ones: with huge pages asked for, a large
    // load was no faster and its time spread twice as widely from run to
    // run, much of it the kernel's preparing of each fresh 2 MiB page.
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
// Calls prepare with the whole 2 MiB units inside a fresh allocation of
// 4 MiB or more.
template <typename Prepare>
void ForWholeUnits(void* memory, size_t bytes, Prepare prepare)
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
    ForWholeUnits(memory, bytes, PopulatePages);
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

namespace {

struct HeldBlock {
    const void* block;
    size_t bytes;
    void* holder;
    void (*release)(void*);
};

// The open batches' blocks (one list for the process: a batch is a
// teardown's, and teardowns do not overlap).
struct BatchState {
    std::mutex mutex;
    size_t depth = 0;
    std::thread::id owner;
    std::vector<HeldBlock> blocks;
};

BatchState& Batch()
{
    static BatchState* const state = new BatchState(); // outlives every static teardown
    return *state;
}

// A range of this size and more is given back on several threads.
constexpr size_t kParallelReturnBytes = size_t(16) << 20;

// Gives back the whole pages of every block, the total split by bytes into
// parts side by side (a part's share of a block cut at a page's edge, so no
// page is advised twice).
void ReturnPagesOf(const std::vector<HeldBlock>& blocks)
{
    size_t total = 0;
    for (const HeldBlock& held : blocks) total += held.bytes;
    const size_t parts = total < kParallelReturnBytes ? 1 : 4;
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE) > 0 ? ::sysconf(_SC_PAGESIZE) : 4096);
    RunParts(parts, [&](size_t part) {
        const size_t from = total * part / parts;
        const size_t to = total * (part + 1) / parts;
        size_t at = 0;
        for (const HeldBlock& held : blocks) {
            const size_t begin = std::max(at, from);
            const size_t end = std::min(at + held.bytes, to);
            if (begin < end) {
                // The part's bytes of this block, its end widened to the
                // next page's edge (within the block): the part that holds
                // a page's first byte gives back the whole page.
                const uintptr_t base = reinterpret_cast<uintptr_t>(held.block);
                size_t readBytes = end - at;
                if (readBytes < held.bytes)
                    readBytes = std::min(held.bytes, size_t((base + readBytes + page - 1) / page * page - base));
                ReturnReadPages(held.block, readBytes, begin - at);
            }
            at += held.bytes;
            if (at >= to) break;
        }
    });
}

} // namespace

PageReturnBatch::PageReturnBatch()
{
    BatchState& state = Batch();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.depth++ == 0) state.owner = std::this_thread::get_id();
}

PageReturnBatch::Returned PageReturnBatch::Close()
{
    Returned returned;
    if (!m_open) return returned;
    m_open = false;
    BatchState& state = Batch();
    std::vector<HeldBlock> blocks;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (--state.depth != 0) return returned;
        blocks.swap(state.blocks);
    }
    ReturnPagesOf(blocks);
    for (const HeldBlock& held : blocks) {
        returned.bytes += held.bytes;
        held.release(held.holder);
    }
    returned.blocks = blocks.size();
    return returned;
}

void FreeBlockWithPages(const void* block, size_t bytes, void* holder, void (*release)(void*))
{
    if (!release) return;
    if (block && bytes >= kPageReturnMinBytes) {
        BatchState& state = Batch();
        std::unique_lock<std::mutex> lock(state.mutex);
        if (state.depth != 0 && state.owner == std::this_thread::get_id()) {
            try {
                state.blocks.push_back({block, bytes, holder, release});
                return;
            } catch (...) {
                // No room to hold it: handled here.
            }
        }
    }
    ReturnReadPages(block, bytes, 0);
    release(holder);
}

} // namespace Tessarine::Platform::Os
