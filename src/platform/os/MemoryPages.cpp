#include "platform/os/MemoryPages.h"

#include "platform/os/QuitRequest.h"
#include "platform/os/RunParts.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace Tessarine::Platform::Os {

namespace {
// A range of this size and more is filled on several threads.
constexpr size_t kParallelFillBytes = size_t(8) << 20;
std::atomic<unsigned char> g_unwrittenFill{0};
} // namespace

void SetUnwrittenFill(unsigned char byte) { g_unwrittenFill.store(byte, std::memory_order_relaxed); }

unsigned char GetUnwrittenFill() { return g_unwrittenFill.load(std::memory_order_relaxed); }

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

// A piece of a held block whose pages one thread gives back: its bytes
// [from, to), the end widened to the next page's edge within the block, so
// that the piece holding a page's first byte gives back the whole page and
// no page is advised twice.
struct Piece {
    const void* block;
    size_t from;
    size_t to;
};

// A held block is given back in pieces of this size.
constexpr size_t kPieceBytes = size_t(4) << 20;
// Threads giving back pages beside the one that frees the blocks.
constexpr size_t kReturnThreads = 3;

// The open batches' blocks (one list for the process: a batch is a
// teardown's, and teardowns do not overlap). Their pages are given back by
// threads made at the first block, as the blocks come, while the teardown
// goes on; the close helps with what is left, waits for the threads and
// releases the blocks.
struct BatchState {
    std::mutex mutex;
    std::condition_variable wake;
    size_t depth = 0;
    std::thread::id owner;
    std::vector<HeldBlock> blocks;
    std::vector<Piece> pieces;
    size_t nextPiece = 0;
    bool closing = false;
    std::vector<std::thread> threads;
};

BatchState& Batch()
{
    static BatchState* const state = new BatchState(); // outlives every static teardown
    return *state;
}

// Gives back pieces until none is left; with `waitForMore` (the threads)
// waits for more until the batch closes. Called with the lock held.
void ReturnPieces(BatchState& state, std::unique_lock<std::mutex>& lock, bool waitForMore)
{
    for (;;) {
        if (state.nextPiece < state.pieces.size()) {
            const Piece piece = state.pieces[state.nextPiece++];
            lock.unlock();
            ReturnReadPages(piece.block, piece.to, piece.from);
            lock.lock();
            continue;
        }
        if (!waitForMore || state.closing) return;
        state.wake.wait(lock);
    }
}

// Cuts a held block into pieces (see Piece).
void AddPieces(BatchState& state, const void* block, size_t bytes)
{
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE) > 0 ? ::sysconf(_SC_PAGESIZE) : 4096);
    const uintptr_t base = reinterpret_cast<uintptr_t>(block);
    for (size_t from = 0; from < bytes;) {
        size_t to = std::min(bytes, from + kPieceBytes);
        if (to < bytes) to = std::min(bytes, size_t((base + to + page - 1) / page * page - base));
        state.pieces.push_back({block, from, to});
        from = to;
    }
}

} // namespace

PageReturnBatch::PageReturnBatch()
{
    BatchState& state = Batch();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.depth++ == 0) {
        state.owner = std::this_thread::get_id();
        state.closing = false;
    }
}

PageReturnBatch::Returned PageReturnBatch::Close()
{
    Returned returned;
    if (!m_open) return returned;
    m_open = false;
    BatchState& state = Batch();
    std::vector<HeldBlock> blocks;
    std::vector<std::thread> threads;
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        if (--state.depth != 0) return returned;
        state.closing = true;
        state.wake.notify_all();
        ReturnPieces(state, lock, false);
        threads.swap(state.threads);
    }
    for (std::thread& thread : threads) thread.join();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        blocks.swap(state.blocks);
        state.pieces.clear();
        state.nextPiece = 0;
    }
    for (const HeldBlock& held : blocks) {
        returned.bytes += held.bytes;
        held.release(held.holder);
    }
    returned.blocks = blocks.size();
    return returned;
}

void FreeBlockWithPages(const void* block, size_t bytes, void* holder, void (*release)(void*), PageReturn when)
{
    if (!release) return;
    if (block && bytes >= kPageReturnMinBytes) {
        BatchState& state = Batch();
        std::unique_lock<std::mutex> lock(state.mutex);
        if (state.depth != 0 && state.owner == std::this_thread::get_id()) {
            bool held = false;
            try {
                state.blocks.push_back({block, bytes, holder, release});
                held = true;
                AddPieces(state, block, bytes);
            } catch (...) {
                // No room for its pieces: the block's pages are given back
                // here and it is released at the close; no room to hold it:
                // both here.
                if (held) {
                    lock.unlock();
                    ReturnReadPages(block, bytes, 0);
                    return;
                }
            }
            if (held) {
                try {
                    while (state.threads.size() < kReturnThreads)
                        state.threads.emplace_back([&state] {
                            std::unique_lock<std::mutex> threadLock(state.mutex);
                            ReturnPieces(state, threadLock, true);
                        });
                } catch (...) {
                    // Fewer threads (or none: the close gives the pages back).
                }
                state.wake.notify_all();
                return;
            }
        }
    }
    if (when == PageReturn::AtOnce) ReturnReadPages(block, bytes, 0);
    release(holder);
}

} // namespace Tessarine::Platform::Os
